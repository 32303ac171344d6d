// The check a main skin passes before the program uses it: the built default skin has every part the
// main window asks for at every screen; a skin without "Main", one whose "Main" lacks a control, and
// one without a kind are named by what they lack.
#include "app/main_form/main_skin_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties_impl.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_skin.h"

namespace {

std::wstring missing_in(const std::string& source) {
    testing_support::TempDir dir;
    testing_support::write_test_file(dir.file("s.skin"), testing_support::compile_test_skin(source));
    skinner::PropertiesImpl skin(device::decode_file_name(dir.file("s.skin")), {240, 320});
    return missing_main_skin_part(skin);
}

TEST(MainSkinCheck, TheDefaultSkinServesAndOthersAreNamedByWhatTheyLack) {
    for (const skinner::ScreenSize screen :
         {skinner::ScreenSize{240, 320}, skinner::ScreenSize{480, 640}, skinner::ScreenSize{640, 480}}) {
        skinner::PropertiesImpl skin(device::decode_file_name(TLX_BINARY_DIR "/skins/Default/Default.skin"),
                                     screen);
        ASSERT_TRUE(skin.is_valid());
        EXPECT_EQ(missing_main_skin_part(skin), L"") << screen.width << "x" << screen.height;
    }
    const std::string head = "skin Tamberlivoxen_500\ndevices P\nresolution 240 320\n";
    EXPECT_EQ(missing_in(head + "form Test\n  point Size 240 268\nend\n"), L"form {Main}");
    EXPECT_EQ(missing_in(head + "form Main\n  point Size 240 268\n  control PanelFileExplorer\n  end\nend\n"),
              L"control {PanelLevels} of form {Main}");
    skinner::PropertiesImpl invalid(L"/nonexistent.skin", {240, 320});
    EXPECT_EQ(missing_main_skin_part(invalid), L"form {Main}");
}

// The list is the one the build checks skins against, byte for byte.
TEST(MainSkinCheck, TheBuiltInListIsTheNamesFile) {
    std::ifstream in(TLX_SOURCE_DIR "/tests/skins/Default/Default.names", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string(kMainSkinNames), file);
}

}  // namespace
