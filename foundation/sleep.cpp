/*
 * Hands the millisecond count straight to the device layer's sleep.
 */
#include "foundation/sleep.h"

#include "device/thread/sleep.h"

namespace liba {

void sleep(unsigned milliseconds) {
    device::sleep_ms(milliseconds);
}

}  // namespace liba
