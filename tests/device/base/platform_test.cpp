// The platform a run stands in for: named by TAMBERLIVOXEN_PLATFORM, fixed at the first question, and
// the shell's strips as high as the platform's work-area margins.
#include "device/base/platform.h"

#include <gtest/gtest.h>

#include "device/shell/shell_style.h"
#include "device/window/window.h"
#include "tests/support/scoped_env.h"

namespace device {
namespace {

TEST(Platform, TheEnvironmentNamesIt) {
    struct Case {
        const char* text;  // nullptr: unset
        Platform platform;
        bool unrecognised;
    };
    // Unset and empty both mean the Pocket PC and are not reported. An unknown name falls back to
    // it too but raises the flag, and case counts: "smartphone" is known, "Smartphone" is not.
    const Case cases[] = {
        {nullptr, Platform::PocketPc, false},        {"", Platform::PocketPc, false},
        {"pocketpc", Platform::PocketPc, false},     {"softkeys", Platform::PocketPcSoftKeys, false},
        {"smartphone", Platform::Smartphone, false}, {"Smartphone", Platform::PocketPc, true},
        {"phone", Platform::PocketPc, true},
    };
    for (const Case& c : cases) {
        testing_support::ScopedEnv env;
        if (c.text == nullptr) {
            env.unset("TAMBERLIVOXEN_PLATFORM");
        } else {
            env.set("TAMBERLIVOXEN_PLATFORM", c.text);
        }
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool unrecognised = !c.unrecognised;
        EXPECT_EQ(configured_platform(&unrecognised), c.platform) << (c.text ? c.text : "unset");
        EXPECT_EQ(unrecognised, c.unrecognised) << (c.text ? c.text : "unset");
    }
}

TEST(Platform, FixedOnceAskedAndStoodInForByTests) {
    // Asking fixes the platform for the whole process. Another test may have asked before, so the
    // test takes whatever it gets and picks a different one to be refused.
    const Platform first = get_platform();
    const Platform other = first == Platform::Smartphone ? Platform::PocketPc : Platform::Smartphone;
    EXPECT_FALSE(choose_platform(other));
    EXPECT_EQ(get_platform(), first);
    {
        ScopedPlatform scoped(other);
        EXPECT_EQ(get_platform(), other);
        {
            ScopedPlatform inner(Platform::PocketPcSoftKeys);
            EXPECT_EQ(get_platform(), Platform::PocketPcSoftKeys);
        }
        EXPECT_EQ(get_platform(), other);
    }
    EXPECT_EQ(get_platform(), first);
}

TEST(Platform, StripsAreAsHighAsTheWorkAreasMargins) {
    struct Case {
        Platform platform;
        int width;
        int margin;
        int strip;
    };
    // The Smartphone margins up to 480 are 20 / 176 of the width rounded down: 240 gives 27, 480
    // gives 54.
    const Case cases[] = {
        {Platform::PocketPc, 240, 26, 26},
        {Platform::PocketPc, 480, 52, 52},
        {Platform::PocketPc, 640, 52, 52},
        {Platform::PocketPcSoftKeys, 240, 26, 26},
        {Platform::PocketPcSoftKeys, 480, 52, 52},
        {Platform::Smartphone, 176, 20, 20},
        {Platform::Smartphone, 240, 27, 27},
        {Platform::Smartphone, 352, 40, 40},
        {Platform::Smartphone, 480, 54, 54},
        // No margin on this width: the strips keep the Pocket PC's height over the forms' edges.
        {Platform::Smartphone, 640, 0, 52},
    };
    const Size before = get_screen_size();
    for (const Case& c : cases) {
        ScopedPlatform platform(c.platform);
        // strip_height takes no arguments, so the platform and the screen width must both be in
        // place before it is asked.
        set_screen_size({c.width, 320});
        EXPECT_EQ(workarea_margin(c.width, c.platform), c.margin) << c.width;
        EXPECT_EQ(shell_style::strip_height(), c.strip) << c.width;
    }
    // The screen size is shared and not scoped, so it is put back by hand; the loop uses only
    // EXPECT, which does not leave early.
    set_screen_size(before);
}

}  // namespace
}  // namespace device
