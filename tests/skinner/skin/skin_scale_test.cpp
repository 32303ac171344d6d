// The scale chosen for a screen and the version test, as a table of screens and resolution lists.
#include <gtest/gtest.h>

#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_platform.h"
#include "tests/skinner/skin/skin_test_helpers.h"

namespace skinner {
namespace {

using testing::load_test_skin;

// Puts the given lines between the skin name and the form. Each must end with a newline, or "form
// F" would run on in the same line.
std::string skin_with(const std::string& header_lines) {
    return "skin Tamberlivoxen_500\n" + header_lines + "form F\n  int X 1\nend\n";
}

TEST(SkinScale, ExactFitThenBestFit) {
    struct Case {
        const char* what;
        const char* resolutions;
        ScreenSize screen;
        int scale;
        bool version;
    };
    // An exact fit means that an entry times k equals the screen: 240 x 320 at k = 2 is 480 x 640.
    // In the first case k = 2 on the first entry would fit too, but 480 x 640 at k = 1 is found
    // earlier, so the scale is 1. For 500 x 700, k = 2 fits inside with space left and k = 3 would
    // be 720 wide, so the scale is 2 without an exact fit.
    const Case cases[] = {
        {"k = 1 is tried over all entries first",
         "resolution 240 320\nresolution 480 640\n",
         {480, 640},
         1,
         true},
        {"VGA from QVGA", "resolution 240 320\n", {480, 640}, 2, true},
        {"landscape entry", "resolution 240 320\nresolution 320 240\n", {640, 480}, 2, true},
        {"no exact fit, k = 2 too big", "resolution 240 320\n", {320, 480}, 1, false},
        {"best fit picks k = 2", "resolution 240 320\n", {500, 700}, 2, false},
        {"nothing fits", "resolution 800 800\n", {240, 320}, 1, false},
        {"(0, 0) first accepts any screen", "resolution 0 0\nresolution 240 320\n", {480, 640}, 1, true},
        {"no screen given", "resolution 240 320\n", {0, 0}, 1, true},
        {"scale 4", "resolution 120 160\n", {480, 640}, 4, true},
    };
    for (const Case& c : cases) {
        const auto skin = load_test_skin(skin_with(c.resolutions), c.screen);
        ASSERT_TRUE(skin->is_valid()) << c.what;
        EXPECT_EQ(skin->scale(), c.scale) << c.what;
        // Checked apart from the scale, because a best fit still yields a usable scale while the
        // version test fails.
        EXPECT_EQ(skin->check_version(L"Tamberlivoxen_500", c.screen), c.version) << c.what;
    }
}

TEST(SkinScale, BestFitCostPrefersLeastFreeWidth) {
    // 320 x 480 with 240 x 320 and 300 x 400: k = 1 costs 480*80+160 and 480*20+80; the second wins but
    // both are scale 1. With 150 x 200 as well, k = 2 gives 300 x 400: 480*20+80, not strictly cheaper.
    const auto skin =
        load_test_skin(skin_with("resolution 240 320\nresolution 300 400\nresolution 150 200\n"), {320, 480});
    EXPECT_EQ(skin->scale(), 1);
    // The cost is screen height * free width + free height. 155 x 200 doubled costs 480 * 10 + 80
    // = 4880, against 480 * 80 + 160 = 38560 for 240 x 320 at k = 1, so here the doubled entry is
    // strictly cheaper.
    const auto doubled = load_test_skin(skin_with("resolution 240 320\nresolution 155 200\n"), {320, 480});
    EXPECT_EQ(doubled->scale(), 2) << "310 x 400 leaves 10 pixels of width";
}

TEST(SkinVersion, PlatformAndName) {
    struct Case {
        const char* devices;
        bool smartphone;
        const wchar_t* expected;
        bool pass;
    };
    // "P" admits the skin when the smartphone flag is off and "S" or "PS" is needed when it is on;
    // the letters are case-sensitive. An empty Devices text passes with the flag off. An empty
    // expected name matches any skin, but a given one must match in full, so a mere prefix fails.
    const Case cases[] = {
        {"", false, L"", true},   {"P", false, L"Tamberlivoxen_500", true},
        {"S", false, L"", false}, {"PS", true, L"", true},
        {"P", true, L"", false},  {"P", false, L"Tamberlivoxen", false},
        {"p", false, L"", false},
    };
    for (const Case& c : cases) {
        // Must be in force both while the skin is loaded and while it is checked, since each step
        // looks at the platform.
        const ScopedSmartphoneSkin platform(c.smartphone);
        const std::string devices = *c.devices ? std::string("devices ") + c.devices + "\n" : "";
        const auto skin = load_test_skin(skin_with(devices + "resolution 240 320\n"), {240, 320});
        EXPECT_EQ(skin->check_version(c.expected, {240, 320}), c.pass) << c.devices << " " << c.smartphone;
    }
}

TEST(SkinVersion, ExactFitNeedsTheDevice) {
    // Devices "S" on Pocket PC: the exact-fit loop is skipped, best fit still picks the scale.
    const auto skin = load_test_skin(skin_with("devices S\nresolution 240 320\n"), {480, 640});
    // Doubling 240 x 320 fills the screen exactly, so the best fit arrives at the same scale an
    // exact fit would have given.
    EXPECT_EQ(skin->scale(), 2);
    // The name is empty and the size fits, which leaves the device as the only reason to fail.
    EXPECT_FALSE(skin->check_version(L"", {480, 640}));
}

TEST(SkinVersion, InvalidSkinFailsIt) {
    const PropertiesImpl empty;
    // An empty name and a (0, 0) screen make no demands, so the failure comes from the skin being
    // invalid.
    EXPECT_FALSE(empty.check_version(L"", {0, 0}));
}

}  // namespace
}  // namespace skinner
