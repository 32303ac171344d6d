// The language and skin pages: the language files of the program folder and the switch of the open
// windows' texts; the skin finder over a generated tree, the main skin's reload and the Today switch.
#include <filesystem>
#include <fstream>

#include "app/main_form/main_skin_check.h"
#include "foundation/registry.h"
#include "tests/app/settings/settings_fixture.h"
#include "tests/support/test_skin.h"

namespace app_testing {
namespace {

// Tests set up files in the test's own program folder, open the dialog on a UserSettings copy, and
// read what a page lists or what apply() writes into that copy; two tests drive the skin finder
// directly instead. Files have to be written or removed before open(), because the assertions read
// the lists straight after the form is built. A refused skin shows a modal error form inside
// apply(), so a timer script must already be waiting to read and close it. The language tests also
// check the two Properties objects of the fixture, one for the main window and one for the dialog,
// since a switch has to reach both.
class SettingsLanguageTest : public SettingsTest {};

TEST_F(SettingsLanguageTest, ALanguageMatchedWithoutCaseIsStoredAsTheFileNamesIt) {
    // German.lng is copied under another name into a sub-folder, so a search that descended would
    // add a third entry, "Hidden", to the list compared below.
    std::filesystem::create_directories(path("sub"));
    std::filesystem::copy_file(built("German.lng"), path("sub/Hidden.lng"));
    UserSettings s = document().settings();
    s.language = L"english";
    auto form = open(s);
    SettingsLanguage& page = form->language();
    std::vector<std::wstring> names = page.languages().items();
    // Sorted first, so the test does not depend on the order in which the folder is read.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"English", L"German"})) << "not the sub-folder's";
    EXPECT_EQ(page.languages().get_frame().get_text(), L"English");
    // The copy still holds "english" here; apply() replaces it with the spelling of the selected
    // row, "English".
    page.apply(s);
    EXPECT_EQ(s.language, L"English");
}

TEST_F(SettingsLanguageTest, ChoosingALanguageSwitchesTheOpenWindowsAtOnce) {
    { std::ofstream(path("Zweite.lng")) << "PlaybackModeShuffle Zufall\nform.Settings.btnOk.Text Gut\n"; }
    UserSettings s = document().settings();
    auto form = open(s);
    // Only the language page is applied and the form stays open, so the two translations below
    // come from the switch itself and not from closing the dialog.
    choose_language(*form, L"Zweite", s);
    EXPECT_EQ(s.language, L"Zweite");
    EXPECT_EQ(m_main_properties->translate(L"PlaybackModeShuffle"), L"Zufall") << "the main window's texts";
    EXPECT_EQ(dialog_properties().translate(L"form.Settings.btnOk.Text"), L"Gut") << "the dialog's";
}

TEST_F(SettingsLanguageTest, WithNoLanguageFileTheChoiceStays) {
    // Both files the fixture installed go before open(), which leaves the page an empty list with
    // nothing to select. SetUp has already loaded the English texts into the dialog's properties,
    // which is why the OK button can still be translated at the end.
    std::filesystem::remove(path("English.lng"));
    std::filesystem::remove(path("German.lng"));
    UserSettings s = document().settings();
    s.language = L"English";
    auto form = open(s);
    EXPECT_EQ(form->language().languages().get_item_count(), 0);
    form->language().apply(s);
    EXPECT_EQ(s.language, L"English");
    EXPECT_EQ(dialog_properties().translate(L"form.Settings.btnOk.Text"), L"OK") << "no raw keys";
}

// A compiled skin with this header.
void write_skin(const std::string& file, const std::string& name, const std::string& devices,
                const std::string& resolution) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The three header values are what the finder tests vary; the single small form only gives the
    // skin a body.
    const std::string source = "skin " + name + "\ndevices " + devices + "\nresolution " + resolution +
                               "\nform Main\n  point Size 240 268\nend\n";
    testing_support::write_test_file(file, testing_support::compile_test_skin(source));
}

class SettingsSkinTest : public SettingsTest {
  protected:
    // Selects the main skin of that name on the page; false when the page does not list it.
    static bool choose_main_skin(SettingsSkin& page, const std::wstring& name) {
        const auto& items = page.main_chooser().items();
        const auto it = std::find(items.begin(), items.end(), name);
        if (it == items.end()) {
            return false;
        }
        // The chooser selects by row number, so the iterator's distance from the start is the
        // index: a match on the third item gives 2.
        page.main_chooser().set_selected_index(static_cast<int>(it - items.begin()));
        return true;
    }
    // Applies the page while a script reads the refusal's message (the skin's name in it) and closes
    // it; empty when no message came.
    std::wstring apply_and_read_refusal(SettingsSkin& page, UserSettings& settings) {
        std::wstring caption;
        std::wstring message;
        // Started before apply(), which does not return until the error form is closed. The script
        // keeps references to both strings, so they must outlive its window.
        const device::WindowId script = start_error_reader(caption, message);
        page.apply(settings);
        // Destroyed before the strings go out of scope. If no error form appeared, the script's
        // timer is still running and would go on using them.
        device::destroy_window(script);
        EXPECT_EQ(caption, dialog_properties().translate(L"on_skin_refused_caption"));
        EXPECT_NE(message.find(L"cannot be used"), std::wstring::npos) << device::encode_ansi(message);
        // A message naming neither skin is returned whole, so the caller's failed comparison
        // prints the text that was shown.
        for (const std::wstring& name : {std::wstring(L"Broken"), std::wstring(L"Test")}) {
            if (message.find(name) != std::wstring::npos) {
                return name;
            }
        }
        return message;
    }
};

TEST_F(SettingsSkinTest, FinderListsFittingSkinsOnceAndNeverFollowsALinkLoop) {
    // Expected in the main list are the upper-case extension, the deeply nested file and the one
    // below TodayPlugin. Big fails on resolution, Phone on its device letter and Other on its skin
    // name, so none of the three may appear. The Today name sends a skin to the other list,
    // whichever folder holds it.
    write_skin(path("skins/Caps/CAPS.SKIN"), "Tamberlivoxen_500", "P", "240 320");
    write_skin(path("skins/Deep/a/b/c/Deep.skin"), "Tamberlivoxen_500", "P", "240 320");
    write_skin(path("skins/Big/Big.skin"), "Tamberlivoxen_500", "P", "480 640");
    write_skin(path("skins/Phone/Phone.skin"), "Tamberlivoxen_500", "S", "240 320");
    write_skin(path("skins/Other/Other.skin"), "SomebodyElse_500", "P", "240 320");
    write_skin(path("skins/Mine/MyToday.skin"), "TamberlivoxenToday_500", "P", "240 320");
    write_skin(path("TodayPlugin/skins/Plug.skin"), "TamberlivoxenToday_500", "P", "240 320");
    write_skin(path("TodayPlugin/skins/Plug/Main2.skin"), "Tamberlivoxen_500", "P", "240 320");
    { std::ofstream(path("skins/Caps/notes.txt")) << "not a skin"; }
    // The link leads from skins/Caps back to skins, so following it would find the same files
    // again under ever longer paths. It is made after the skins because write_skin creates the
    // Caps folder.
    std::filesystem::create_directory_symlink(path("skins"), path("skins/Caps/loop"));
    UserSettings s = document().settings();
    auto form = open(s);
    const MySkinFinder& finder = form->skin().finder();
    std::vector<std::wstring> main;
    for (const std::wstring& p : finder.main_skins) {
        main.push_back(base_name_of(p));
    }
    std::sort(main.begin(), main.end());
    EXPECT_EQ(main, (std::vector<std::wstring>{L"CAPS", L"Deep", L"Default", L"Main2"}));
    std::vector<std::wstring> today;
    for (const std::wstring& p : finder.today_skins) {
        today.push_back(base_name_of(p));
    }
    std::sort(today.begin(), today.end());
    EXPECT_EQ(today, (std::vector<std::wstring>{L"MyToday", L"Plug", L"Today Default"}));
    EXPECT_EQ(form->skin().main_chooser().get_item_count(), 4);
}

TEST_F(SettingsSkinTest, TheSameFileTwiceIsListedOnce) {
    std::vector<std::wstring> list;
    MySkinFinder::add_unique(list, L"%app_path%/skins/A/a.skin");
    // The same file as the entry above with its macro expanded: the list stays at one entry, and
    // b.skin makes it two.
    MySkinFinder::add_unique(list, expanded_path(L"%app_path%/skins/A/a.skin"));
    MySkinFinder::add_unique(list, L"%app_path%/skins/A/b.skin");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], expanded_path(L"%app_path%/skins/A/a.skin")) << "the later path replaces the earlier";
}

TEST_F(SettingsSkinTest, ASkinThatDoesNotLoadKeepsTheOldSkinAndSetting) {
    // The header fits, so it is listed; the body is not a skin.
    std::filesystem::create_directories(path("skins/Broken"));
    {
        std::string source = "skin Tamberlivoxen_500\ndevices P\nresolution 240 320\n";
        // Forty forms make the compiled file long enough that cutting it at 600 bytes loses part
        // of the body; the size check below guards that.
        for (int i = 0; i < 40; ++i) {
            source += "form Form" + std::to_string(i) +
                      "\n  point Size 240 268\n  string Text some.long.text.key\nend\n";
        }
        std::vector<std::uint8_t> bytes = testing_support::compile_test_skin(source);
        ASSERT_GT(bytes.size(), 700u);
        bytes.resize(600);  // the header whole, the body cut off
        testing_support::write_test_file(path("skins/Broken/Broken.skin"), bytes);
    }
    UserSettings s = document().settings();
    const std::wstring old_skin = s.skin;
    auto form = open(s);
    SettingsSkin& page = form->skin();
    if (!choose_main_skin(page, L"Broken")) {
        GTEST_SKIP() << "the header test already refuses this file";
    }
    EXPECT_EQ(apply_and_read_refusal(page, s), L"Broken");
    EXPECT_EQ(s.skin, old_skin);
    EXPECT_TRUE(m_main_properties->skin().is_valid());
}

// The tests' own skin loads and fits, but has no "Main": chosen, it would end the program at the main
// form's first look-up. It is refused with a message, and the main window keeps its skin.
TEST_F(SettingsSkinTest, ASkinLackingAFormTheProgramNeedsKeepsTheOldSkinWithAMessage) {
    std::filesystem::create_directories(path("skins/Test"));
    std::filesystem::copy_file(built("test-skins/Test/Test.skin"), path("skins/Test/Test.skin"));
    UserSettings s = document().settings();
    const std::wstring old_skin = s.skin;
    auto form = open(s);
    SettingsSkin& page = form->skin();
    ASSERT_TRUE(choose_main_skin(page, L"Test")) << "its header fits, so the page lists it";
    EXPECT_EQ(apply_and_read_refusal(page, s), L"Test");
    EXPECT_EQ(s.skin, old_skin);
    // The path is compared as well as the setting, since a skin loaded and then refused could
    // leave the setting alone and still have replaced the main window's skin.
    EXPECT_EQ(m_main_properties->skin().skin_path(), expanded_path(L"%app_path%/skins/Default/Default.skin"));
    EXPECT_TRUE(m_main_properties->skin().find_form(L"Main").has_value());
}

// What the build tree offers (`make run` starts from it) are skins a user may choose: each main skin the
// page lists serves the main window at every screen the program knows.
TEST_F(SettingsSkinTest, EverySkinTheBuildTreeOffersServesTheMainWindow) {
    for (const skinner::ScreenSize screen :
         {skinner::ScreenSize{240, 320}, skinner::ScreenSize{480, 640}, skinner::ScreenSize{640, 480}}) {
        MySkinFinder finder(screen);
        finder.find(device::decode_file_name(built("skins")), L"*.skin", L"*", false);
        // Without this, an empty list would skip the inner loop and the test would pass having
        // checked no skin.
        EXPECT_FALSE(finder.main_skins.empty());
        for (const std::wstring& skin : finder.main_skins) {
            skinner::PropertiesImpl loaded(skin, screen);
            // An empty answer means no part is missing; otherwise the failure prints the missing
            // part with the skin and screen.
            EXPECT_EQ(missing_main_skin_part(loaded), L"")
                << device::encode_file_name(skin) << " at " << screen.width << "x" << screen.height;
        }
    }
}

TEST_F(SettingsSkinTest, TodaySwitchWritesItsValuesAndDoesNotRerunWhenNothingChanged) {
    write_skin(path("skins/Mine/MyToday.skin"), "TamberlivoxenToday_500", "P", "240 320");
    const std::wstring item = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Today\\Items\\Tamberlivoxen";
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\APPS\\WEXA Tamberlivoxen";
    UserSettings s = document().settings();
    {
        auto form = open(s);
        SettingsSkin& page = form->skin();
        const auto& items = page.today_chooser().items();
        EXPECT_EQ(page.today_chooser().get_frame().get_text(), L"Today Default") << "the registry names none";
        const auto it = std::find(items.begin(), items.end(), L"MyToday");
        ASSERT_NE(it, items.end());
        page.today_chooser().set_selected_index(static_cast<int>(it - items.begin()));
        page.apply(s);
    }
    std::wstring value;
    ASSERT_TRUE(os::registry_get_string(key, L"TodaySkin", value));
    EXPECT_EQ(value, expanded_path(L"%app_path%/skins/Mine/MyToday.skin"));
    // Starts at a value that is neither off nor on, so the 1 expected below must have come from
    // the registry.
    uint32_t enabled = 7;
    ASSERT_TRUE(os::registry_get_dword(item, L"Enabled", enabled));
    EXPECT_EQ(enabled, 1u) << "off, then on again";
    // Reopened and closed untouched: the default macro entry is compared as a file, so nothing runs.
    os::registry_set_string(key, L"TodaySkin", expanded_path(L"%windows%/Today Default.skin"));
    // A marker: a switch leaves Enabled at 1, as the first half showed, so a 5 that survives
    // apply() proves that no switch ran.
    os::registry_set_dword(item, L"Enabled", 5);
    {
        auto form = open(s);
        EXPECT_EQ(form->skin().today_chooser().get_frame().get_text(), L"Today Default");
        form->skin().apply(s);
    }
    ASSERT_TRUE(os::registry_get_dword(item, L"Enabled", enabled));
    EXPECT_EQ(enabled, 5u) << "no switch re-run";
}

}  // namespace
}  // namespace app_testing
