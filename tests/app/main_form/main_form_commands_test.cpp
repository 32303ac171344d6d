// Every command of the main form, one table: each case sets the program up, runs the command through
// `on_command` and checks what the command did. Where a button of the form raises the command, the same
// case runs a second time with a tap on that button on the screen instead, so the click map is checked by
// its effect too.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/settings_form.h"
#include "device/base/text_encoding.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/window/window.h"
#include "explorer/dialogs/form_about.h"
#include "explorer/file_operations/error_form.h"
#include "foundation/c_active_scheduler.h"
#include "foundation/log.h"
#include "foundation/path_macros.h"
#include "foundation/registry.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form_impl.h"
#include "tests/app/main_form/dialog_script.h"
#include "tests/app/main_form/main_form_fixture.h"
#include "tests/support/scoped_env.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;

// A table of cases drives one fixture: each case holds a function that arranges the program and a
// function that checks it, and run_case raises the command between the two. drives() turns the
// table into test parameters, one list for on_command and one for taps, and the two instantiations
// at the end run them. Whatever a case has to remember between arranging and checking lives in
// members of the fixture. Steps for a modal form must be scripted while arranging, because the
// command does not return until that form's loop ends.
class MainFormCommandTest;

// Both functions get the fixture as an argument because the table exists before any fixture does,
// so they have nothing to capture. The forward declaration above is enough for the reference.
struct CommandCase {
    const char* name;
    const wchar_t* command;
    const wchar_t* button;  // the form's button that raises the command; null when none does
    bool dialogs;           // it opens a modal form, whose loop runs on the real clock
    std::function<void(MainFormCommandTest&)> arrange;
    std::function<void(MainFormCommandTest&)> check;
};

// The test parameter. It does not own the case but points into kCases, which lives as long as the
// program.
struct Drive {
    const CommandCase* command_case;
    bool by_tap;
};

class MainFormCommandTest : public MainFormTest, public ::testing::WithParamInterface<Drive> {
  protected:
    // The clock is chosen in the constructor so that it is settled before SetUp runs; the
    // parameter can already be read here.
    MainFormCommandTest() { m_real_clock = GetParam().command_case->dialogs; }

    void SetUp() override {
        MainFormTest::SetUp();
        install_program_files();
        ASSERT_TRUE(dialog_properties().skin().is_valid());
        ASSERT_TRUE(dialog_properties().set_language(expanded_path(L"%app_path%/English.lng")));
        m_scheduler = std::make_unique<CActiveScheduler>();
        // Writes one argument per line to a side file and then renames it. The rename makes
        // ".args" appear complete, so opened(), which waits only for the file to exist, cannot
        // read half of it.
        use_opener("printf '%s\\n' \"$@\" >\"$0.args.part\" && mv \"$0.args.part\" \"$0.args\"");
    }
    void TearDown() override {
        // m_form is tested first, so the document is left alone when there is no form.
        if (m_form && (document().is_playing() || document().is_recording())) {
            document().stop();
        }
        m_script.reset();
        // The case that needs the log sets this to 1. Resetting it here for every case keeps the
        // log setting from leaking into the next one, even when a check has failed.
        os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0);
        MainFormTest::TearDown();
        m_scheduler.reset();  // after the form, whose pending requests it completes
    }

    // Arranges, raises the command by the route the parameter names, lets the messages run, then
    // checks. Both routes share the same arrange and check, so a tap has to have the same effect
    // as the command.
    void run_case() {
        const Drive& drive = GetParam();
        drive.command_case->arrange(*this);
        if (drive.by_tap) {
            tap(drive.command_case->button);
        } else {
            form().on_command(drive.command_case->command);
        }
        // Handles whatever the command or the tap left in the message queue, so that check sees
        // the finished result.
        skinner::pump_messages();
        drive.command_case->check(*this);
    }

  public:
    // What the cases use of the fixture.
    using MainFormTest::form;
    using MainFormTest::run_ticks;
    using testing_support::DocumentFixture::document;
    using testing_support::DocumentFixture::path;

    // The full path of a file in the folder that tone() writes to, in the form the explorer and
    // the document use.
    std::wstring doc(const std::string& name) const { return wpath("Documents/" + name); }
    // The length follows from the rate: 5 seconds at 8000 a second asks for 40000 frames.
    void tone(const std::string& name, int seconds) {
        write_pcm_wav("Documents/" + name, 8000 * seconds, 1, 8000);
    }
    // Lists the documents folder again and plays the named file of it.
    void play(const std::string& name) {
        // The refresh comes first because the case has only just written the file, and select_path
        // is to find it in the list.
        form().explorer().refresh();
        form().explorer().select_path(doc(name));
        ASSERT_TRUE(form().explorer().play_current(false, 0));
        // Playback was started without a command, so the notice is sent by hand with every flag
        // set. The form's buttons should match the playing state before the case goes on, since
        // tap() fails on a disabled button.
        document().notify(ChangeNotice(true, true, true, true));
    }
    void supply_sound() {
        use_format(L"PCM", 8000, 0);
        // Five seconds of sound at 8000 samples a second and two bytes a sample, 80000 bytes in
        // all.
        m_backend->supply_capture(std::vector<uint8_t>(8000 * 2 * 5, 0x10));
    }
    void start_recording() {
        supply_sound();
        // Starts through the document and not through the Record command, so the command under
        // test is the first one the form gets.
        document().record(form().explorer().get_current_folder());
        ASSERT_TRUE(document().is_recording());
        document().notify(ChangeNotice(true, true, true, true));
    }
    // A pen tap in the middle of the named control of the form, through the screen.
    void tap(const wchar_t* control_name) {
        // Finds the control by name and aims at its middle: a control at (10, 20) of size 40 by 30
        // is tapped at (30, 35) in the form's client area, which is then converted to screen
        // coordinates. A missing or disabled control ends the tap with a failure.
        const skinner::Control* control = form().find_control(control_name);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->is_enabled()) << "a tap on a disabled button does nothing";
        const skinner::Point at = control->get_position();
        const skinner::Point size = control->get_size();
        // The tap goes to a point of the screen and not to a window, so the form is put in front
        // first.
        device::set_foreground_window(form().get_window());
        device::MemoryScreenBackend::tap(
            device::client_to_screen(form().get_window(), {at.x + size.x / 2, at.y + size.y / 2}));
    }
    // The opener programs start instead of xdg-open: a shell script with this body ("$0" is its path).
    void use_opener(const std::string& body) {
        // The path is fixed, so a later call replaces the script that SetUp installed, as the case
        // without a help program does.
        const std::string script = path("opener.sh");
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely written before it is made executable and started.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        m_env.set("TAMBERLIVOXEN_OPENER", script);
    }
    // What the opener was started with, once it has written it (waits for it, pumping the form's messages).
    std::string opened() {
        // Must match the name that the script from SetUp builds from "$0". If the file never
        // appears, the wait runs out and the result is an empty string.
        const std::string args = path("opener.sh.args");
        pump_until([&] { return fs::exists(args); });
        std::ifstream in(args);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    template <typename Ready>
    bool pump_until(Ready ready) {
        // Bounded by real time, so a condition that never comes true fails the case after a minute
        // and does not hang it. The condition is evaluated again for the result, so it must be
        // harmless to call repeatedly.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ready() && std::chrono::steady_clock::now() < deadline) {
            skinner::pump_messages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return ready();
    }
    // Steps run inside the modal loops the command opens.
    DialogScript& script() {
        // Made on first use, so a case without dialogs has no script, and script_ran() is false
        // for it.
        if (!m_script) {
            m_script = std::make_unique<DialogScript>();
        }
        return *m_script;
    }
    // A script that ended by running out of time does not count as having run.
    bool script_ran() const { return m_script && m_script->done() && !m_script->timed_out(); }
    // The log is named after the running test program, which the /proc link gives: a program
    // called "tests" has its log in "tests.txt" in the test's folder.
    std::string log_text() const {
        return testing_support::TestHome::read(
            path(fs::read_symlink("/proc/self/exe").filename().string() + ".txt"));
    }
    // Asks the menu entry to fill in an item and reads the picture from it, so the check covers
    // what the menu would show.
    int mode_image() {
        skinner::MenuItem item;
        form().mode_entry().get_menu_item(item);
        return item.image;
    }
    // Exactly the panel that the panel button's state selects is shown.
    void expect_panel_of_button_state() {
        MainForm& f = form();
        const int state = f.panel_button().get_state();
        EXPECT_TRUE(state == 1 || state == 2) << state;  // moved on from the explorer
        // Comparing each panel with its own state also proves that the others are hidden: in state
        // 2 only the equalizer may be visible.
        EXPECT_EQ(f.explorer().is_visible(), state == 0);
        EXPECT_EQ(f.levels_panel().is_visible(), state == 1);
        EXPECT_EQ(f.equalizer_panel().is_visible(), state == 2);
        EXPECT_EQ(f.more_controls_panel().is_visible(), state == 3);
    }

    // A number from before the command: a position in seconds, or a setting kept as 1 or 0.
    double m_before = 0.0;
    // The texts of the message box, copied while it is open because check runs after it has
    // closed.
    std::wstring m_box_caption;
    std::wstring m_box_text;
    std::unique_ptr<CActiveScheduler> m_scheduler;
    std::unique_ptr<DialogScript> m_script;
    testing_support::ScopedEnv m_env;
};

using T = MainFormCommandTest;

// Stands in for cases with nothing to arrange; run_case calls arrange unconditionally, and an
// empty std::function would throw.
void nothing(T&) {}
void play_a(T& t) {
    t.tone("a.wav", 5);
    t.play("a.wav");
}

// Each case starts from a fresh fixture. A new case needs a name that is unique and made of
// letters, digits or underscores, as it becomes part of the test's name, and must set the dialogs
// flag if its command opens a modal form.
const CommandCase kCases[] = {
    {"Settings", L"Settings", nullptr, true,
     [](T& t) {
         t.m_before = t.document().settings().unmap_when_inactive ? 1 : 0;
         // With the old file gone, finding one afterwards proves that closing the dialog saved it.
         fs::remove(t.path("Tamberlivoxen.xml"));
         t.script().then([] {
             auto* dialog = modal_form<SettingsForm>();
             if (dialog == nullptr) {
                 return false;
             }
             // Flips the box, so the outcome differs from the start whatever the default is: a
             // setting that was on must be off afterwards.
             dialog->buttons().unmap().set_checked(!dialog->buttons().unmap().is_checked());
             dialog->close();
             return true;
         });
     },
     [](T& t) {
         EXPECT_TRUE(t.script_ran()) << "the dialog opened and closed";
         EXPECT_NE(t.document().settings().unmap_when_inactive, t.m_before != 0) << "the copy was stored";
         EXPECT_TRUE(fs::exists(t.path("Tamberlivoxen.xml"))) << "and saved";
     }},
    {"Mode", L"Mode", nullptr, false, [](T& t) { t.document().set_play_mode(4); },
     [](T& t) {
         // Mode 4 is followed by 0, so this checks the wrap-around, and the menu picture has to
         // follow.
         EXPECT_EQ(t.document().get_play_mode(), 0);
         EXPECT_EQ(t.mode_image(), 0);
     }},
    {"Exit", L"Exit", nullptr, false, nothing,
     [](T& t) {
         EXPECT_TRUE(t.form().get_impl()->is_closed()) << "the form's modal loop ends";
         EXPECT_FALSE(t.form().is_window_visible());
     }},
    {"Next", L"Next", L"btnForward", false,
     [](T& t) {
         t.tone("a.wav", 5);
         t.tone("b.wav", 5);
         t.play("a.wav");
     },
     [](T& t) {
         EXPECT_TRUE(t.document().is_playing());
         EXPECT_EQ(t.document().get_current_file(), t.doc("b.wav"));
     }},
    {"Prev", L"Prev", L"btnRewind", false,
     [](T& t) {
         t.tone("a.wav", 5);
         t.tone("b.wav", 5);
         t.play("b.wav");
     },
     [](T& t) {
         EXPECT_TRUE(t.document().is_playing());
         EXPECT_EQ(t.document().get_current_file(), t.doc("a.wav"));
     }},
    {"PlayWhileIdle", L"Play", L"btnPlay", false,
     [](T& t) {
         t.tone("a.wav", 5);
         t.tone("b.wav", 5);
         t.form().explorer().refresh();
         t.form().explorer().select_path(t.doc("b.wav"));
         t.document().notify(kStateChanged);
     },
     [](T& t) {
         EXPECT_TRUE(t.document().is_playing());
         EXPECT_EQ(t.document().get_current_file(), t.doc("b.wav"));
         // The button is in state 1 while playing and back in state 0 when paused, as the next
         // case checks.
         EXPECT_EQ(t.form().play_button().get_state(), 1);
     }},
    {"PlayWhilePlaying", L"Play", L"btnPlay", false, play_a,
     [](T& t) {
         EXPECT_TRUE(t.document().is_paused());
         EXPECT_EQ(t.form().play_button().get_state(), 0);
     }},
    {"PlayStopWhilePlaying", L"PlayStop", nullptr, false, play_a,
     [](T& t) { EXPECT_FALSE(t.document().is_playing()); }},
    {"PlayStopWhileIdle", L"PlayStop", nullptr, false,
     [](T& t) {
         t.tone("a.wav", 5);
         t.form().explorer().refresh();
         t.form().explorer().select_path(t.doc("a.wav"));
     },
     [](T& t) { EXPECT_TRUE(t.document().is_playing()); }},
    {"RecordWhileIdle", L"Record", L"btnRecord", false,
     [](T& t) {
         // An older file is present and selected, so the selection has to move to the recording
         // and the list has to grow to two rows.
         t.tone("a.wav", 5);
         t.form().explorer().refresh();
         t.form().explorer().select_path(t.doc("a.wav"));
         t.supply_sound();
     },
     [](T& t) {
         ASSERT_TRUE(t.document().is_recording());
         EXPECT_EQ(t.form().record_button().get_state(), 1);
         // The explorer lists the new recording at once and has it selected.
         ControlListFiles& list = t.form().explorer().file_list();
         EXPECT_EQ(list.get_single_selected_path(), t.document().get_record_file());
         EXPECT_EQ(list.get_row_count(), 2);
     }},
    {"RecordWhileRecording", L"Record", L"btnRecord", false, [](T& t) { t.start_recording(); },
     [](T& t) {
         EXPECT_TRUE(t.document().is_recording()) << "Record never stops a recording";
         // A second Record pauses, and a paused recording still counts as recording.
         EXPECT_TRUE(t.document().is_paused());
     }},
    {"RecordStopWhileRecording", L"RecordStop", nullptr, false, [](T& t) { t.start_recording(); },
     [](T& t) { EXPECT_FALSE(t.document().is_recording()); }},
    {"RecordStopWhileIdle", L"RecordStop", nullptr, false, [](T& t) { t.supply_sound(); },
     [](T& t) {
         ASSERT_TRUE(t.document().is_recording());
         EXPECT_EQ(t.form().explorer().file_list().get_single_selected_path(),
                   t.document().get_record_file());
     }},
    {"Forward", L"Forward", nullptr, false,
     [](T& t) {
         t.tone("a.wav", 30);
         t.play("a.wav");
         t.run_ticks(1000);
         t.m_before = t.document().get_position_seconds();
     },
     [](T& t) { EXPECT_NEAR(t.document().get_position_seconds(), t.m_before + 5.0, 0.5); }},
    {"Rewind", L"Rewind", nullptr, false,
     [](T& t) {
         t.tone("a.wav", 30);
         t.play("a.wav");
         // Moves far enough in that the jump back stays clear of the start: about 11 seconds
         // becomes about 6.
         t.document().seek_by(10.0);
         t.run_ticks(1000);
         t.m_before = t.document().get_position_seconds();
     },
     [](T& t) { EXPECT_NEAR(t.document().get_position_seconds(), t.m_before - 5.0, 0.5); }},
    {"Stop", L"Stop", L"btnStop", false, play_a,
     [](T& t) {
         EXPECT_FALSE(t.document().is_playing());
         EXPECT_FALSE(t.form().stop_button().is_enabled());
     }},
    {"VolumeUp", L"VolumeUp", nullptr, false, [](T& t) { t.document().set_volume(0.5); },
     [](T& t) {
         // One step is a tenth. The document, the stored settings and the slider must all agree on
         // it.
         EXPECT_NEAR(t.document().get_volume(), 0.6, 1e-9);
         EXPECT_NEAR(t.document().settings().volume, 0.6, 1e-9);
         EXPECT_NEAR(t.form().volume_slider().get_position_value(), 0.6, 1e-9);
     }},
    {"VolumeUpAtFull", L"VolumeUp", nullptr, false, [](T& t) { t.document().set_volume(1.0); },
     [](T& t) {
         // Compared exactly: the step stops at full volume and does not reach 1.1.
         EXPECT_EQ(t.document().get_volume(), 1.0);
         EXPECT_EQ(t.document().settings().volume, 1.0);
     }},
    {"VolumeDownAtZero", L"VolumeDown", nullptr, false, [](T& t) { t.document().set_volume(0.0); },
     [](T& t) {
         EXPECT_EQ(t.document().get_volume(), 0.0);
         EXPECT_EQ(t.document().settings().volume, 0.0);
     }},
    {"Panel", L"Panel", L"btnMode", false, [](T& t) { t.form().panel_button().set_state(1); },
     [](T& t) { t.expect_panel_of_button_state(); }},
    {"ClockMode", L"ClockMode", L"btnClockMode", false,
     [](T& t) {
         // A long file keeps the two times apart: after one second about 59 seconds remain, so the
         // check for more than 50 cannot pass on elapsed time.
         t.tone("a.wav", 60);
         t.play("a.wav");
         t.run_ticks(1000);
         EXPECT_EQ(t.form().clock().get_text(), clock_face(t.document().get_position_seconds()).text);
     },
     [](T& t) {
         // The remaining time at once, without a new notice.
         EXPECT_FALSE(t.form().clock().shows_elapsed());
         EXPECT_EQ(t.form().clock().get_text(), clock_face(t.document().get_remaining_seconds()).text);
         EXPECT_GT(t.document().get_remaining_seconds(), 50.0);
     }},
    {"NewBookmark", L"NewBookmark", L"btnNewMark", false,
     [](T& t) {
         t.tone("a.wav", 30);
         t.play("a.wav");
         // Positions count 16000 to the second here, so two seconds put the bookmark near 32000,
         // clear of the limit in the check.
         t.run_ticks(2000);
     },
     [](T& t) {
         ASSERT_EQ(t.document().bookmarks().marks.size(), 1u);
         EXPECT_EQ(t.document().bookmarks().marks[0].name, L"Bookmark");
         EXPECT_GT(t.document().bookmarks().marks[0].position, 16000);  // past the first second
     }},
    {"Help", L"Help", nullptr, false, nothing,
     [](T& t) {
         // Comparing the whole text also proves that the opener got exactly one argument, since
         // each would add a line.
         EXPECT_EQ(t.opened(),
                   device::encode_file_name(expanded_path(L"%app_path%/help/English.html")) + "\n");
     }},
    {"HelpWithoutAProgramForIt", L"Help", nullptr, true,
     [](T& t) {
         // What xdg-open does where no program shows web pages.
         t.use_opener("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
         ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
         t.script().then([&t] {
             auto* error = modal_form<ErrorForm>();
             if (error == nullptr) {
                 return false;
             }
             t.m_box_caption =
                 dynamic_cast<skinner::ControlFrame*>(error->find_control(L"frmCaption"))->get_text();
             t.m_box_text =
                 dynamic_cast<skinner::ControlFrame*>(error->find_control(L"frmMessage"))->get_text();
             error->close();
             return true;
         });
     },
     [](T& t) {
         // The opener is a separate process that fails in its own time, so the message may come up
         // only after the command has returned.
         ASSERT_TRUE(t.pump_until([&t] { return t.script_ran(); })) << "the message was shown";
         EXPECT_EQ(t.m_box_caption, t.form().get_properties()->translate(L"on_help_error_caption"));
         EXPECT_NE(t.m_box_text.find(expanded_path(L"%app_path%/help/English.html")), std::wstring::npos)
             << device::encode_file_name(t.m_box_text);
         // Flushed first, because the log is read back from its file.
         os::log().flush();
         // The log holds UTF-16LE text, so the words are encoded the same way before the bytes are
         // searched.
         EXPECT_NE(t.log_text().find(device::encode_utf16le(L"xdg-open: no method available for opening")),
                   std::string::npos)
             << "the log keeps the opener's own words";
     }},
    {"About", L"About", nullptr, true,
     [](T& t) {
         t.script().then([] {
             auto* about = modal_form<dialogs::FormAbout>();
             if (about == nullptr) {
                 return false;
             }
             about->close();
             return true;
         });
     },
     [](T& t) { EXPECT_TRUE(t.script_ran()) << "the About box opened and closed"; }},
    {"ScreenResolution", L"#ScreenResolution#", nullptr, false,
     [](T& t) {
         // The form is made while the old language is still set. Made afterwards, it could come up
         // in German by itself and the command would prove nothing.
         t.form();
         UserSettings settings = t.document().settings();
         settings.language = L"German";
         t.document().set_settings(settings);
     },
     [](T& t) {
         // The skin and the language of the settings are loaded again.
         EXPECT_EQ(t.form().get_properties()->translate(L"File"), L"Datei");
     }},
    {"AnyOtherGoesToTheExplorer", L"Copy", nullptr, false,
     [](T& t) {
         t.tone("a.wav", 1);
         t.tone("b.wav", 1);
         t.form().explorer().refresh();
         // Only one of the two files is selected, so the clipboard must hold that one alone.
         t.form().explorer().select_path(t.doc("b.wav"));
     },
     [](T& t) {
         EXPECT_EQ(t.form().explorer().clipboard_paths(), std::vector<std::wstring>{t.doc("b.wav")});
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Drive.
void PrintTo(const Drive& drive, std::ostream* out) {
    *out << drive.command_case->name << (drive.by_tap ? " by a tap" : " through on_command");
}

// For taps, cases without a button are left out: "Next" is in both lists, "Mode" only in the
// first.
std::vector<Drive> drives(bool by_tap) {
    std::vector<Drive> out;
    // Taken by reference because its address is kept; the address of a copy would dangle once the
    // loop moved on.
    for (const CommandCase& c : kCases) {
        if (!by_tap || c.button != nullptr) {
            out.push_back({&c, by_tap});
        }
    }
    return out;
}

std::string drive_name(const ::testing::TestParamInfo<Drive>& info) {
    return info.param.command_case->name;
}

TEST_P(MainFormCommandTest, DoesWhatItsCommandDoes) {
    run_case();
}

// The prefix keeps the two runs of a case apart, as in "OnCommand/...DoesWhatItsCommandDoes/Next"
// and "Tap/...DoesWhatItsCommandDoes/Next".
INSTANTIATE_TEST_SUITE_P(OnCommand, MainFormCommandTest, ::testing::ValuesIn(drives(false)), drive_name);
INSTANTIATE_TEST_SUITE_P(Tap, MainFormCommandTest, ::testing::ValuesIn(drives(true)), drive_name);

}  // namespace
}  // namespace app_testing
