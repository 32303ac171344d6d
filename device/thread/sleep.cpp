/*
 * Yields the processor for zero, otherwise sleeps with nanosleep, which writes back the time left
 * so that a signal only interrupts the wait.
 */
#include "device/thread/sleep.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace device {

void sleep_ms(unsigned milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(milliseconds / 1000u),
                  static_cast<long>(milliseconds % 1000u) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace device
