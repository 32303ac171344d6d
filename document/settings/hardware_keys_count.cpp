/*
 * Passes the question to the skin engine, counting afresh each time.
 */
#include "document/settings/hardware_keys_count.h"

#include "skinner/forms/hardware_keys.h"

int hardware_keys_count() {
    return skinner::HardwareKeys::count_keys();
}
