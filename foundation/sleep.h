#pragma once
// Suspends the calling thread for whole milliseconds of real time; 0 only yields the processor.
namespace liba {

void sleep(unsigned milliseconds);

}  // namespace liba
