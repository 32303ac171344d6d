#pragma once
// Sleeping the calling thread, as the handheld's Sleep: whole milliseconds of real time (the manual test
// clock does not shorten it). A signal does not cut the sleep short.
namespace device {

void sleep_ms(unsigned milliseconds);

}  // namespace device
