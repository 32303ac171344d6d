// The work area forms are placed in, the key map and the platform this build runs as.
#include <gtest/gtest.h>

#include "device/base/platform.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "skinner/forms/key.h"
#include "skinner/forms/platform.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_platform.h"

namespace skinner {
namespace {

// Pins three tables: platform flags, work areas by screen size, and virtual-key codes. The flags
// are checked first on the default platform and then under ScopedPlatform, which still takes
// effect after set_platform_for_tests has refused a change. The work-area test changes the shared
// screen size, so it has to put the old one back for whatever runs next.
TEST(Platform, FlagsFollowTheDevicesPlatform) {
    EXPECT_FALSE(is_smartphone()) << "a Pocket PC unless TAMBERLIVOXEN_PLATFORM says otherwise";
    EXPECT_FALSE(has_soft_keys());
    EXPECT_FALSE(set_platform_for_tests(true, true));  // fixed once asked
    EXPECT_FALSE(is_smartphone());
    struct Case {
        device::Platform platform;
        bool smartphone;
        bool soft_keys;
    };
    const Case cases[] = {
        {device::Platform::PocketPc, false, false},
        {device::Platform::PocketPcSoftKeys, false, true},
        {device::Platform::Smartphone, true, true},
    };
    for (const Case& c : cases) {
        device::ScopedPlatform platform(c.platform);
        EXPECT_EQ(is_smartphone(), c.smartphone);
        EXPECT_EQ(has_soft_keys(), c.soft_keys);
        EXPECT_EQ(skin_is_smartphone(), c.smartphone) << "the skins' form choice follows too";
    }
}

TEST(Platform, WorkAreaKeepsTheTitleStripAndTheMenuBar) {
    struct Case {
        device::Size screen;
        Point origin;
        Point size;
    };
    // The same strip comes off the top and the bottom: 26 at 240 x 320, so the height is 320 - 2 *
    // 26 = 268, and 52 at 480 x 640, so 640 - 2 * 52 = 536.
    const Case cases[] = {
        {{480, 640}, {0, 52}, {480, 536}},
        {{240, 320}, {0, 26}, {240, 268}},
        {{640, 480}, {0, 52}, {640, 376}},
        {{320, 240}, {0, 26}, {320, 188}},
    };
    // A Smartphone keeps its own margins (a Pocket PC with soft keys keeps the Pocket PC's).
    const Case smartphone_cases[] = {
        {{240, 320}, {0, 27}, {240, 266}},
        {{480, 640}, {0, 54}, {480, 532}},
        {{640, 480}, {0, 0}, {640, 480}},
    };
    const device::Size before = device::get_screen_size();
    for (const Case& c : cases) {
        device::set_screen_size(c.screen);
        Point origin, size;
        get_workarea(origin, size, true);
        EXPECT_EQ(origin, c.origin) << c.screen.width;
        EXPECT_EQ(size, c.size) << c.screen.width;
        // The skin's scale choice uses the same rule.
        EXPECT_EQ(skin_workarea_for_screen({c.screen.width, c.screen.height}, false).height, c.size.y);
    }
    // Declared after the first loop so that those cases run on the default platform; it stays in
    // force to the end of the test.
    device::ScopedPlatform smartphone(device::Platform::Smartphone);
    // Here the strips are 27 (320 - 54 = 266) and 54 (640 - 108 = 532), while 640 x 480 gives up
    // nothing.
    for (const Case& c : smartphone_cases) {
        device::set_screen_size(c.screen);
        Point origin, size;
        get_workarea(origin, size, true);
        EXPECT_EQ(origin, c.origin) << c.screen.width;
        EXPECT_EQ(size, c.size) << c.screen.width;
        EXPECT_EQ(skin_workarea_for_screen({c.screen.width, c.screen.height}, true).height, c.size.y);
    }
    device::set_screen_size(before);
}

TEST(Platform, VirtualKeysMapToKeyCodes) {
    // Letter keys have the codes of the upper-case characters, so 'a' (0x61) is not the A key.
    const std::pair<uint32_t, Key> cases[] = {
        {device::VK_SHIFT, KEY_SHIFT},
        {device::VK_RETURN, KEY_ENTER},
        {device::VK_TAB, KEY_TAB},
        {device::VK_NEXT, KEY_PAGE_DOWN},
        {device::VK_PRIOR, KEY_PAGE_UP},
        {device::VK_APPS, KEY_APPS},
        {'A', KEY_A},
        {'Z', KEY_Z},
        {'0', KEY_0},
        {'9', KEY_9},
        {'a', KEY_NONE},
        {0xC1, KEY_NONE},
    };
    for (const auto& [vk, key] : cases) {
        EXPECT_EQ(map_virtual_key(vk), key) << vk;
    }
    // Pins the number itself, which the table of enumerators above would not notice changing.
    EXPECT_EQ(KEY_9, 55);
    EXPECT_EQ(get_action_key(), KEY_ENTER);
}

}  // namespace
}  // namespace skinner
