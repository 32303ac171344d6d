#pragma once
// The system's idle timer: while sound is recorded or played the program resets it, so the device does
// not suspend. On this desktop build nothing suspends on its own; the resets are counted, for tests.
#include <cstdint>

namespace device {

void reset_system_idle_timer();
uint64_t system_idle_timer_resets();

}  // namespace device
