// Display power: the escapes switch and report the state; a driver without them is always on.
#include "device/window/display_power.h"

#include <gtest/gtest.h>

namespace device {
namespace {

TEST(DisplayPower, SwitchesOffAndOnOnlyWhenTheDriverHasTheEscapes) {
    reset_display_power();
    EXPECT_TRUE(display_power_escapes_supported());
    EXPECT_TRUE(is_display_power_on());
    EXPECT_TRUE(set_display_power(false));
    EXPECT_FALSE(is_display_power_on());
    EXPECT_TRUE(set_display_power(true));
    EXPECT_TRUE(is_display_power_on());

    reset_display_power(false);
    EXPECT_FALSE(set_display_power(false));
    EXPECT_TRUE(is_display_power_on());
    reset_display_power();
}

}  // namespace
}  // namespace device
