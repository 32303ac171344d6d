// The settings dialog in German at 480 x 640, opened as File > Settings opens it over the main form: on
// each of its pages every text comes from German.lng (no key of the dialog is missing there). With
// TLX_SCREENSHOT_DIR set, each page is saved there as "settings-<page>-de-480x640.png"
// (scripts/screenshots.sh), to judge whether the longer German texts fit their controls.
#include <cstdlib>
#include <string>

#include "app/settings/settings_form.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/shell/hardware_button_keys.h"
#include "foundation/path_macros.h"
#include "foundation/string_translator.h"
#include "tests/app/main_form/dialog_script.h"
#include "tests/app/main_form/main_form_fixture.h"

namespace app_testing {
namespace {

class GermanSettingsGalleryTest : public MainFormTest {
  protected:
    GermanSettingsGalleryTest() { m_real_clock = true; }

    void SetUp() override {
        MainFormTest::SetUp();
        install_program_files();
        ASSERT_TRUE(
            device::write_default_hardware_button_keys());  // the device's own buttons, as a start makes
        ASSERT_TRUE(m_properties->set_language(built_file("German.lng")));
        ASSERT_TRUE(dialog_properties().skin().is_valid());
        ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/German.lng")));
        UserSettings settings = document().settings();
        settings.language = L"German";
        settings.prefix = L"Notiz";
        settings.buttons = {L"PlayStop", L"RecordStop", L"NewBookmark"};
        DateTime begin;
        begin.set_date(2027, 3, 27);
        begin.set_time(14, 5, 0);
        DateTime end = begin;
        end.set_time(15, 30, 0);
        settings.schedule = {ScheduleEntry(begin, end)};
        document().set_settings(settings);
        write_pcm_wav("Documents/Interview.wav", 8000, 1, 8000);
        write_pcm_wav("Documents/Vorlesung.wav", 8000, 1, 8000);
    }

    void keep_screen(const std::string& name) {
        skinner::pump_messages();
        m_shell->refresh();
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            EXPECT_TRUE(device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png"));
        }
    }
};

TEST_F(GermanSettingsGalleryTest, EveryPageShowsGermanTextsOnly) {
    form();
    const char* const pages[] = {"recording",    "playback", "buttons", "schedule",
                                 "associations", "language", "skin"};
    std::wstring caption;
    DialogScript script;
    script.then([&] {
        auto* settings = modal_form<SettingsForm>();
        if (settings == nullptr) {
            return false;
        }
        caption = dialog_properties().translate(L"form.Settings.Caption.Text");
        for (int page = 0; page < 7; ++page) {
            settings->tab().get_header().set_current_column(page);
            keep_screen(std::string("settings-") + pages[page] + "-de-480x640");
        }
        settings->close();
        return true;
    });
    form().on_command(L"Settings");
    skinner::pump_messages();
    ASSERT_TRUE(script.done() && !script.timed_out());
    EXPECT_EQ(caption, L"Einstellungen");
    // The skin engine passes every string property through the translator (alignments, kinds, the page
    // names already translated), so only misses that English.lng holds are texts German.lng lacks.
    const liba::StringTranslator english(built_file("English.lng"));
    const std::wstring absent = L"\x1F absent";
    for (const skinner::Properties* properties : {&dialog_properties(), m_properties.get()}) {
        for (const std::wstring& key : properties->missing_language_keys()) {
            EXPECT_EQ(english.translate(key, absent), absent)
                << "German.lng lacks " << device::encode_file_name(key);
        }
    }
}

}  // namespace
}  // namespace app_testing
