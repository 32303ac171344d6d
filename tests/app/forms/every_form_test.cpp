// Every skin form that has code today, opened from the default skins as the build compiled them, in
// English, in each face (a Pocket PC, one with soft keys, a Smartphone) on each screen the face runs on
// (240 x 320 and 480 x 640, and 640 x 480 for the Pocket PCs): none makes a fatal report, none looks up a
// language key the English file lacks, each dialog names itself in the title strip, and on a
// Smartphone, which has no pen, every form with buttons has soft keys to reach them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/control_clock.h"
#include "app/controls/control_flash.h"
#include "app/controls/control_progress_bookmarks.h"
#include "app/controls/control_speed.h"
#include "app/main_form/main_form.h"
#include "app/panels/panel_equalizer.h"
#include "app/panels/panel_levels.h"
#include "app/panels/panel_more_controls.h"
#include "app/settings/settings_form.h"
#include "audio/record/active_buffer.h"
#include "device/base/platform.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "document/complete_form.h"
#include "document/settings/dialog_properties.h"
#include "explorer/beam/beam_form.h"
#include "explorer/bookmarks/bookmarks_form.h"
#include "explorer/dialogs/convert_form.h"
#include "explorer/dialogs/form_about.h"
#include "explorer/dialogs/id3_tag_form.h"
#include "explorer/dialogs/properties_form.h"
#include "explorer/dialogs/select_file_form.h"
#include "explorer/dialogs/select_folder_form.h"
#include "explorer/file_operations/confirm_form.h"
#include "explorer/file_operations/error_form.h"
#include "explorer/file_operations/file_progress_form.h"
#include "skinner/forms/form_combo.h"
#include "skinner/forms/message_loop.h"
#include "tests/app/panels/panels_fixture.h"
#include "tests/app/support/soft_keys.h"
#include "tests/explorer/bookmarks/clock_reader.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/temp_dir.h"

namespace app_testing {
namespace {

// Wide texts are narrowed for the failure messages, which are streamed as narrow strings.
std::string narrow(const std::wstring& text) {
    return device::encode_ansi(text);
}

// The keys the program translates: those of tests/skins/language.keys and the skins' "form.*" texts. The
// skin engine passes every string property through the translator (actions, alignments, template
// names too), so only misses of these are keys the language file lacks.
bool is_language_key(const std::wstring& key) {
    // The list is read on the first call and kept for the later ones, as the check runs for every
    // missed key in every face and screen.
    static const std::set<std::wstring> listed = [] {
        std::set<std::wstring> keys;
        std::ifstream in(std::string(TLX_SOURCE_DIR) + "/tests/skins/language.keys");
        std::string line;
        while (std::getline(in, line)) {
            // Empty lines and lines that start with # hold no keys; any other line may hold
            // several, parted by white space.
            if (line.empty() || line[0] == '#') {
                continue;
            }
            std::istringstream words(line);
            std::string word;
            while (words >> word) {
                keys.insert(device::decode_ansi(word));
            }
        }
        return keys;
    }();
    // The "form." texts are known by their prefix and need no entry in the list.
    return key.starts_with(L"form.") || listed.count(key) != 0;
}

// Keeps the misses that count and drops the skin properties that merely passed through the
// translator.
std::vector<std::wstring> missing_language_keys(const skinner::Properties& properties) {
    std::vector<std::wstring> keys;
    for (const std::wstring& key : properties.missing_language_keys()) {
        if (is_language_key(key)) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Each key gets a space in front, so the result can follow "lacks:" directly in the failure
// message.
std::string joined(const std::vector<std::wstring>& keys) {
    std::string out;
    for (const std::wstring& key : keys) {
        out += " " + narrow(key);
    }
    return out;
}

// One run of the tests: the platform decides how the forms behave, the screen decides the size the
// skins are opened for.
struct FaceScreen {
    device::Platform platform;
    skinner::ScreenSize screen;
};

// The result becomes part of a test name, so it may hold just letters, digits and underscores.
std::string face_of(device::Platform platform) {
    return platform == device::Platform::Smartphone         ? "Smartphone"
           : platform == device::Platform::PocketPcSoftKeys ? "SoftKeys"
                                                            : "PocketPc";
}

// Each test opens its forms once for every pair of face and screen. The platform is set in the
// constructor, so it is in force before SetUp opens a skin; m_platform is also the first member
// declared here, so it is the last of them to be destroyed.
class EveryFormTest : public PanelsTest, public ::testing::WithParamInterface<FaceScreen> {
  protected:
    EveryFormTest() : m_platform(GetParam().platform) {}
    void SetUp() override {
        PanelsTest::SetUp();
        const skinner::ScreenSize screen = GetParam().screen;
        // A screen in memory of the size under test, so that the forms are laid out and painted
        // without a real display.
        m_screen = std::make_unique<device::Screen>(
            std::make_unique<device::MemoryScreenBackend>(device::Size{screen.width, screen.height}));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        // The skins are loaded after the screen and the shell exist, and for the same size as the
        // screen.
        load_skin(screen);
        // The dialogs have a skin of their own beside the main one. Each Properties object
        // collects its own missed keys, so the two are checked separately.
        m_dialogs = std::make_unique<skinner::Properties>(built_file("skins/settings/settings.skin"), screen);
        ASSERT_TRUE(m_dialogs->skin().is_valid());
        ASSERT_TRUE(m_dialogs->set_language(built_file("English.lng")));
    }
    void TearDown() override {
        // The dialog properties dropped here are shared, not a member of the fixture, so they have
        // to be released by a call; otherwise the next face and screen could meet those of this
        // one.
        destroy_dialog_properties();
        m_dialogs.reset();
        PanelsTest::TearDown();
        // The shell was built on a reference to the screen and has to go before it.
        m_shell.reset();
        m_screen.reset();
    }

    // Lets the form paint (pictures, fonts and texts are read by then) and checks its title strip and,
    // on a Smartphone, that a form with buttons shows soft keys.
    void shown(skinner::Form& form, const std::string& name, bool has_buttons = true) {
        // WM_NULL asks for nothing; it just puts a message for this window in the queue. The loop
        // then takes what is waiting for any window and ends when the queue is empty, where a
        // blocking read would hang.
        device::post_message(form.get_window(), device::WM_NULL, 0, 0);
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
            device::dispatch_message(msg);
        }
        const std::wstring title = device::get_window_text(form.get_window());
        // A title still reading "Loading..." counts as no caption, just like an empty one.
        EXPECT_NE(title, L"Loading...") << name << " has no caption";
        EXPECT_FALSE(title.empty()) << name << " has no caption";
        if (GetParam().platform == device::Platform::Smartphone && has_buttons) {
            // One labelled key is enough. "(none)" is the text of a key without a command and
            // counts as empty.
            const auto [left, right] = soft_key_texts(form);
            EXPECT_TRUE((!left.empty() && left != L"(none)") || (!right.empty() && right != L"(none)"))
                << name << " has no soft keys to reach its buttons on a Smartphone";
        }
    }
    // Must be called after the forms have been built and painted, because a key is noted as
    // missing when it is looked up.
    void no_key_missing(const skinner::Properties& properties, const std::string& what) {
        const std::vector<std::wstring> missing = missing_language_keys(properties);
        EXPECT_TRUE(missing.empty()) << what << " at " << GetParam().screen.width << "x"
                                     << GetParam().screen.height << " lacks:" << joined(missing);
    }

    device::ScopedPlatform m_platform;
    // Turns a fatal skin report into a thrown Report, which the tests catch to name the place and
    // the message.
    skinner::testing::SkinReportCapture m_reports;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<skinner::Properties> m_dialogs;
};

TEST_P(EveryFormTest, TheMainFormsPanelsAndDeckControls) {
    // The ids are those of the main skin. One that the skin cannot serve ends in a report, which
    // is caught below.
    try {
        PanelLevels levels(m_main.get(), L"PanelLevels");
        PanelEqualizer equalizer(m_main.get(), L"PanelEqualizer");
        PanelMoreControls more(m_main.get(), L"PanelMoreControls");
        ControlClock clock(m_main.get(), L"Clock");
        ControlFlash rec(m_main.get(), L"checkRec");
        ControlFlash play(m_main.get(), L"checkPlay");
        ControlSpeed speed(m_main.get(), L"frmSpeed");
        ControlProgressBookmarks position(m_main.get(), L"pbPosition");
        // The notice makes the panels and controls take over the document's state, so texts looked
        // up at that point are counted as well.
        document().notify(kStateChanged);
    } catch (const skinner::testing::Report& report) {
        // FAIL leaves the test, so the keys are not judged after forms that were built just in
        // part.
        FAIL() << "fatal report at " << report.place << ": " << narrow(report.message);
    }
    no_key_missing(*m_properties, "the main skin");
}

TEST_P(EveryFormTest, TheMainForm) {
    // The fixture's own form makes way, since MainForm opens the main form from the same
    // properties.
    m_main.reset();
    try {
        MainForm main(m_properties.get(), L"Main");
        main.show(true);
        // All four flags are set, so the form goes through its updates for each kind of change
        // they stand for before it is painted.
        document().notify(ChangeNotice(true, true, true, true));
        skinner::pump_messages();
        shown(main, "Main");
    } catch (const skinner::testing::Report& report) {
        FAIL() << "fatal report at " << report.place << ": " << narrow(report.message);
    }
    no_key_missing(*m_properties, "the main form");
}

TEST_P(EveryFormTest, TheDialogSkinsForms) {
    try {
        {
            // The queue is declared before the form that is given it, so it outlives the form.
            // Each dialog has a block of its own and is gone before the next one opens.
            audio::ActiveBuffer queue;
            CompleteForm wait(nullptr, *m_dialogs, queue);
            // This form is not asked for soft keys, as it is treated as one without buttons.
            shown(wait, "SaveActiveBuffer", false);
        }
        // One class serves both layouts, so both names are opened.
        for (const wchar_t* name : {L"ConfirmYesNo", L"Confirm5Way"}) {
            ConfirmForm confirm(nullptr, m_dialogs.get(), name);
            shown(confirm, narrow(name));
        }
        {
            ErrorForm error(nullptr, m_dialogs.get());
            shown(error, "Error");
        }
        {
            FileProgressForm progress(nullptr, m_dialogs.get());
            shown(progress, "FileProgress");
        }
        {
            SelectFileForm files(nullptr, m_dialogs.get());
            shown(files, "SelectFiles");
        }
        {
            SelectFolderForm folder(nullptr, m_dialogs.get());
            shown(folder, "SelectFolder");
        }
        { skinner::FormCombo drop(nullptr, m_dialogs.get(), L"ComboDropdown", nullptr, {0, 0}, {100, 80}); }
    } catch (const skinner::testing::Report& report) {
        FAIL() << "fatal report at " << report.place << ": " << narrow(report.message);
    }
    no_key_missing(*m_dialogs, "the dialog skin");
}

TEST_P(EveryFormTest, TheSettingsDialogAndTheExplorersDialogs) {
    // 8000 samples at 8000 a second make one second of sound, a real file for the forms below that
    // are given a path.
    write_pcm_wav("take.wav", 8000, 1, 8000);
    const std::wstring wav = wpath("take.wav");
    try {
        {
            // A copy, so nothing the dialog does to it reaches the document's settings.
            UserSettings settings = document().settings();
            SettingsForm form(nullptr, m_dialogs.get(), &settings);
            shown(form, "Settings");
            // Each page is made visible and painted in turn; otherwise a text missing on a page
            // behind the first could go unseen. The page's id goes into the failure message.
            for (skinner::ControlTabElement* page : form.tab().get_pages()) {
                page->set_visible(true);
                shown(form, "Settings page " + narrow(page->get_id()));
            }
        }
        {
            Id3TagForm form(nullptr, m_dialogs.get());
            shown(form, "Id3Tags");
        }
        {
            PropertiesForm form(nullptr, m_dialogs.get(), L"Properties", wav);
            shown(form, "Properties");
        }
        {
            ConvertForm form(nullptr, m_dialogs.get(), wav, wpath("take.mp3"));
            shown(form, "Convert");
        }
        {
            BeamForm form(nullptr, m_dialogs.get(), wav, path("peers"));
            shown(form, "Beam");
        }
        {
            explorer_testing::ClockReader reader(6000);
            // This form comes from the main skin, not from the dialog skin, which is why both are
            // checked at the end.
            BookmarksForm form(nullptr, m_properties.get(), L"Bookmarks", reader, L"take.wav");
            shown(form, "Bookmarks");
        }
        {
            // The About form lives in a third skin file. Its properties are local to this block,
            // so their missing keys have to be checked before the block ends.
            skinner::Properties about(built_file("skins/settings/dialogs.skin"), GetParam().screen);
            ASSERT_TRUE(about.skin().is_valid());
            ASSERT_TRUE(about.set_language(built_file("English.lng")));
            dialogs::FormAbout form(nullptr, &about, L"About", L"WEXA Tamberlivoxen v1.75");
            shown(form, "About");
            no_key_missing(about, "the about skin");
        }
    } catch (const skinner::testing::Report& report) {
        FAIL() << "fatal report at " << report.place << ": " << narrow(report.message);
    }
    no_key_missing(*m_dialogs, "the dialog skin");
    no_key_missing(*m_properties, "the main skin");
}

constexpr auto kPocketPc = device::Platform::PocketPc;
constexpr auto kSoftKeys = device::Platform::PocketPcSoftKeys;
constexpr auto kSmartphone = device::Platform::Smartphone;

INSTANTIATE_TEST_SUITE_P(
    EveryFaceAndScreen, EveryFormTest,
    ::testing::Values(FaceScreen{kPocketPc, {240, 320}}, FaceScreen{kPocketPc, {480, 640}},
                      FaceScreen{kPocketPc, {640, 480}}, FaceScreen{kSoftKeys, {240, 320}},
                      FaceScreen{kSoftKeys, {480, 640}}, FaceScreen{kSoftKeys, {640, 480}},
                      FaceScreen{kSmartphone, {240, 320}}, FaceScreen{kSmartphone, {480, 640}}),
    [](const auto& info) {
        // The names must differ from each other: soft keys on 480 x 640 give "SoftKeys_480x640".
        return face_of(info.param.platform) + "_" + std::to_string(info.param.screen.width) + "x" +
               std::to_string(info.param.screen.height);
    });

}  // namespace
}  // namespace app_testing
