// The default skins as the build compiled them: each loads with all its pictures at every screen we offer,
// chooses the right variant of each form there, and holds every form, control and kind of its name list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_platform.h"
#include "tests/support/skin_names.h"

namespace {

using skinner::PropertiesImpl;
using skinner::ScreenSize;

// Ties a compiled skin to the list of names it must hold and to the header it must carry.
struct SkinFile {
    const char* path;   // below the build tree
    const char* names;  // below tests/skins
    const char* header;
};

// The order matters: the title strip test at the end picks the settings and dialogs skins by their
// index, 1 and 2.
const SkinFile kSkins[] = {
    {"skins/Default/Default.skin", "Default/Default.names", "Tamberlivoxen_500"},
    {"skins/settings/settings.skin", "settings/settings.names", "TamberlivoxenSettings_500"},
    {"skins/settings/dialogs.skin", "settings/dialogs.names", "TamberlivoxenDialogs_500"},
};

// The small portrait screen uses scale 1; the large portrait and the landscape screen use scale 2.
const ScreenSize kScreens[] = {{240, 320}, {480, 640}, {640, 480}};

// Paths and names are narrow strings in the tests and lists, while the skin code takes wide ones.
std::wstring wide(const std::string& text) {
    return device::decode_ansi(text);
}

// Each instance gets one skin and one screen, so a failure names the exact pair.
class DefaultSkinsTest : public ::testing::TestWithParam<std::tuple<SkinFile, ScreenSize>> {};

TEST_P(DefaultSkinsTest, LoadsAndHoldsEveryListedName) {
    const auto& [skin, screen] = GetParam();
    const std::string path = std::string(TLX_BINARY_DIR) + "/" + skin.path;
    // Checked separately from loading, so that a skin that was never built is not mistaken for one
    // with a missing picture.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The screen is given at construction and governs which variants the lookups below find, so
    // each screen needs its own object.
    PropertiesImpl impl(wide(path), screen);
    ASSERT_TRUE(impl.is_valid()) << path << " does not load (a picture missing?)";
    EXPECT_TRUE(impl.check_version(wide(skin.header), screen));
    EXPECT_EQ(impl.scale(), screen.width == 240 ? 1 : 2);
    const testing_support::SkinNames names(skin.names);
    // An empty family list would let the loop over the forms pass without checking anything.
    ASSERT_FALSE(names.families().empty()) << skin.names;
    // The lookups use EXPECT, so one run reports every missing name and not just the first.
    for (const std::string& family : names.families()) {
        EXPECT_TRUE(impl.find_form(wide(family))) << family << " has no variant at " << screen.width;
    }
    for (const auto& [family, control] : names.controls()) {
        EXPECT_TRUE(impl.find_control(wide(family), wide(control))) << family << " " << control;
    }
    for (const std::string& kind : names.kinds()) {
        EXPECT_TRUE(impl.find_kind(wide(kind))) << "kind " << kind;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, DefaultSkinsTest,
                         ::testing::Combine(::testing::ValuesIn(kSkins), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so the
                             // directories and the extension are dropped: the first skin on the
                             // small screen becomes "Default_240x320". The file stems must differ
                             // from each other, or two instances would share a name.
                             const std::string path = std::get<0>(info.param).path;
                             const ScreenSize screen = std::get<1>(info.param);
                             return std::filesystem::path(path).stem().string() + "_" +
                                    std::to_string(screen.width) + "x" + std::to_string(screen.height);
                         });

// The name of the variant the program would choose, read back through the form's own "Size".
skinner::SkinPoint chosen_size(PropertiesImpl& impl, const std::wstring& form) {
    // A missing form yields -1 by -1, which no expected size equals, so the caller's comparison
    // fails without a check of its own. A form without a "Size" yields a default point.
    const auto entry = impl.find_form(form);
    return entry ? impl.read_point(*entry, L"Size").value_or(skinner::SkinPoint{})
                 : skinner::SkinPoint{-1, -1};
}

TEST(DefaultSkinVariants, PortraitAndLandscapeMainsAndPanels) {
    const std::wstring path = wide(std::string(TLX_BINARY_DIR) + "/skins/Default/Default.skin");
    struct Case {
        ScreenSize screen;
        const wchar_t* form;
        int width;
        int height;
    };
    // The large portrait sizes are the small ones doubled: 240 x 268 becomes 480 x 536, and 240 x
    // 114 becomes 480 x 228. Landscape has a layout of its own, where the four panel templates
    // listed share 640 x 180.
    const Case cases[] = {
        {{240, 320}, L"Main", 240, 268},
        {{480, 640}, L"Main", 480, 536},
        {{640, 480}, L"Main", 640, 376},
        {{240, 320}, L"TplExplorer", 240, 114},
        {{480, 640}, L"TplExplorer", 480, 228},
        {{640, 480}, L"TplExplorer", 640, 180},
        {{640, 480}, L"TplLevels", 640, 180},
        {{640, 480}, L"TplEqualizer", 640, 180},
        {{640, 480}, L"TplMoreControls", 640, 180},
        {{480, 640}, L"Bookmarks", 480, 376},
    };
    for (const Case& c : cases) {
        PropertiesImpl impl(path, c.screen);
        ASSERT_TRUE(impl.is_valid());
        const skinner::SkinPoint size = chosen_size(impl, c.form);
        // The messages turn the wide form name back into narrow text for the test's output.
        EXPECT_EQ(size.x, c.width) << device::encode_ansi(c.form) << " at " << c.screen.width;
        EXPECT_EQ(size.y, c.height) << device::encode_ansi(c.form) << " at " << c.screen.width;
    }
}

TEST(DefaultSkinVariants, MainsPanelsMatchTheirTemplates) {
    // A panel lays its children out against its template form's size: both must agree in each variant.
    const std::wstring path = wide(std::string(TLX_BINARY_DIR) + "/skins/Default/Default.skin");
    for (const ScreenSize screen : kScreens) {
        PropertiesImpl impl(path, screen);
        ASSERT_TRUE(impl.is_valid());
        // Each pair holds a control on the "Main" form and the separate form that supplies its
        // content.
        const std::pair<const wchar_t*, const wchar_t*> panels[] = {
            {L"PanelFileExplorer", L"TplExplorer"},
            {L"PanelLevels", L"TplLevels"},
            {L"PanelEqualizer", L"TplEqualizer"},
            {L"PanelMoreControls", L"TplMoreControls"},
            {L"Clock", L"TplClock"},
        };
        for (const auto& [panel, form] : panels) {
            // The panel and its template are both looked up through the same object, so the two
            // sizes belong to the same screen.
            const auto control = impl.find_control(L"Main", panel);
            // Both results are optional and are dereferenced below, so the test has to stop here
            // if either is absent.
            ASSERT_TRUE(control);
            const auto panel_size = impl.read_point(*control, L"Size");
            ASSERT_TRUE(panel_size);
            const skinner::SkinPoint template_size = chosen_size(impl, form);
            EXPECT_EQ(panel_size->x, template_size.x) << device::encode_ansi(panel) << " at " << screen.width;
            EXPECT_EQ(panel_size->y, template_size.y) << device::encode_ansi(panel) << " at " << screen.width;
        }
    }
}

TEST(DefaultSkinForms, EveryDialogNamesItselfInTheTitleStrip) {
    // A form without a caption button leaves the title strip at its window's first title ("Loading...").
    // Templates and drop-downs are not windows of their own.
    for (const SkinFile& skin : {kSkins[1], kSkins[2]}) {
        // A form can have a separate variant for each screen, and a caption may be missing from
        // just one of them, so every screen is checked.
        for (const ScreenSize screen : kScreens) {
            PropertiesImpl impl(wide(std::string(TLX_BINARY_DIR) + "/" + skin.path), screen);
            ASSERT_TRUE(impl.is_valid()) << skin.path;
            const testing_support::SkinNames names(skin.names);
            for (const std::string& family : names.families()) {
                // The names come from the list, so a new window is covered once it is listed,
                // while a new drop-down under another name would have to be excluded here.
                if (family.starts_with("Tpl") || family == "ComboDropdown") {
                    continue;
                }
                const auto caption = impl.find_control(wide(family), L"Caption");
                ASSERT_TRUE(caption) << family << " in " << skin.path << " has no Caption";
                // A caption without an "Action" reads as an empty string and fails the comparison.
                // The test then goes on to the next form, whereas a missing caption ends it,
                // because the caption is dereferenced here.
                EXPECT_EQ(impl.read_text(*caption, L"Action").value_or(L""), L"CAPTION") << family;
            }
        }
    }
}

}  // namespace
