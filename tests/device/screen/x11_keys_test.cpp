// The keyboard of an X server as the device's keys: letters, digits, the navigation keys, F1 and F2
// standing for the two soft keys and F5 to F9 for the five hardware buttons of the case; keys the device
// has not give 0.
#include "device/screen/x11/x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "device/window/virtual_keys.h"

namespace {

TEST(X11Keys, KeysymsBecomeTheDevicesVirtualKeys) {
    struct Case {
        unsigned long keysym;
        uint32_t virtual_key;
    };
    const Case cases[] = {
        {XK_a, 'A'},
        {XK_Z, 'Z'},
        {XK_7, '7'},
        {XK_Left, device::VK_LEFT},
        {XK_Return, device::VK_RETURN},
        {XK_KP_Enter, device::VK_RETURN},
        {XK_F5, 0xC1},
        {XK_F6, 0xC2},
        {XK_F8, 0xC4},
        {XK_F9, 0xC5},
        {XK_F4, 0},
        {XK_F10, 0},
        {XK_F1, device::VK_F1},
        {XK_F2, device::VK_F2},
        {XK_F3, 0},
        {XK_eacute, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device::virtual_key_from_keysym(c.keysym), c.virtual_key) << "keysym " << c.keysym;
    }
}

}  // namespace
