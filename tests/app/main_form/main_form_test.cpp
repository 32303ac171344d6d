// The main form: the idle deck, the panels and play modes, playing and recording through the commands,
// the turn-off countdown of its timer, the failed recording's message, and hardware buttons and the
// joystick. Every command's own effect is checked in main_form_commands_test.cpp.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "device/system/idle_timer.h"
#include "device/system/memory_status.h"
#include "device/window/hot_keys.h"
#include "device/window/paint.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "device/window/window_surface.h"
#include "tests/app/main_form/box_answerer.h"
#include "tests/app/main_form/main_form_fixture.h"

namespace app_testing {
namespace {

TEST_F(MainFormTest, IdleFormOffersRecordingAndNothingToStop) {
    MainForm& f = form();
    EXPECT_EQ(f.info_text().get_text(), L"");
    EXPECT_FALSE(f.stop_button().is_enabled());
    EXPECT_TRUE(f.record_button().is_enabled());
    EXPECT_FALSE(f.play_button().is_enabled());  // the recordings folder holds no sound yet
    EXPECT_TRUE(f.explorer().is_visible());
}

TEST_F(MainFormTest, PanelButtonShowsOnePanelAtATimeAndWrapsToTheExplorer) {
    MainForm& f = form();
    for (int state : {1, 2, 3, 0}) {
        f.panel_button().set_state(state);
        f.on_command(L"Panel");
        EXPECT_EQ(f.explorer().is_visible(), state == 0) << state;
        EXPECT_EQ(f.levels_panel().is_visible(), state == 1) << state;
        EXPECT_EQ(f.equalizer_panel().is_visible(), state == 2) << state;
        EXPECT_EQ(f.more_controls_panel().is_visible(), state == 3) << state;
    }
}

TEST_F(MainFormTest, ModeStepsThroughTheFivePlayModesAndWraps) {
    MainForm& f = form();
    std::vector<int> modes;
    for (int i = 0; i < 6; ++i) {
        f.on_command(L"Mode");
        modes.push_back(document().get_play_mode());
    }
    const int start = modes.front();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(modes[static_cast<size_t>(i)], (start + i) % 5);
    }
}

TEST_F(MainFormTest, PlayPausesAndResumesAndStopEndsWithTheCountdownFollowing) {
    write_pcm_wav("Documents/tone.wav", 44100 * 4, 2, 44100);
    MainForm& f = form();
    f.explorer().refresh();
    document().notify(kStateChanged);
    EXPECT_TRUE(f.play_button().is_enabled());
    f.on_command(L"Play");
    ASSERT_TRUE(document().is_playing());
    EXPECT_EQ(f.play_button().get_state(), 1);
    EXPECT_TRUE(f.stop_button().is_enabled());
    EXPECT_EQ(f.title_text().get_text(), L"tone.wav");
    const uint64_t resets = device::system_idle_timer_resets();
    tick();
    EXPECT_TRUE(f.play_countdown_armed());
    EXPECT_FALSE(f.record_countdown_armed());
    EXPECT_GT(device::system_idle_timer_resets(), resets);
    EXPECT_NE(f.info_text().get_text(), L"");
    f.on_command(L"Play");
    EXPECT_TRUE(document().is_paused());
    EXPECT_EQ(f.play_button().get_state(), 0);
    f.on_command(L"Play");
    EXPECT_FALSE(document().is_paused());
    f.on_command(L"Stop");
    EXPECT_FALSE(document().is_playing());
    tick();
    EXPECT_FALSE(f.play_countdown_armed());
    EXPECT_FALSE(f.record_countdown_armed());
    EXPECT_TRUE(f.power_manager().is_display_on());
}

TEST_F(MainFormTest, PlayingTurnsTheDisplayOffAfterThePlayingTurnOffTime) {
    write_pcm_wav("Documents/long.wav", 8000 * 60, 1, 8000);
    UserSettings settings = document().settings();
    settings.play_turn_off = 2;
    document().set_settings(settings);
    MainForm& f = form();
    f.explorer().refresh();
    f.on_command(L"Play");
    ASSERT_TRUE(document().is_playing());
    run_ticks(1000);
    EXPECT_TRUE(f.power_manager().is_display_on());
    run_ticks(2000);
    skinner::pump_messages();
    EXPECT_FALSE(f.power_manager().is_display_on());
    EXPECT_TRUE(document().is_playing());
}

// A file handed over by a second start: the explorer lists only some kinds of sound file, and a file it
// does not show (or one that is gone) must never start another file of that folder.
TEST_F(MainFormTest, AFileHandedOverPlaysItselfEvenWhereTheListDoesNotShowIt) {
    write_pcm_wav("Documents/first.wav", 44100, 2, 44100);
    write_pcm_wav("Documents/second.wav", 44100, 2, 44100);
    write_pcm_wav("Documents/tune.mpc", 44100, 2, 44100, 2);  // a type the list leaves out
    MainForm& f = form();
    struct Case {
        const char* file;
        bool plays;
    };
    for (const Case& c : {Case{"Documents/second.wav", true}, Case{"Documents/tune.mpc", true},
                          Case{"Documents/gone.wav", false}}) {
        f.on_command(L"Stop");
        f.on_copy_data(wpath(c.file));
        EXPECT_EQ(document().is_playing(), c.plays) << c.file;
        if (c.plays) {
            EXPECT_EQ(document().get_current_file(), wpath(c.file)) << c.file;
        }
    }
}

TEST_F(MainFormTest, RecordPausesResumesAndStopKeepsTheFileSelected) {
    use_format(L"PCM", 8000, 0);
    m_backend->supply_capture(std::vector<uint8_t>(8000 * 2 * 3, 0x10));
    MainForm& f = form();
    f.on_command(L"Record");
    ASSERT_TRUE(document().is_recording());
    const std::wstring file = document().get_record_file();
    EXPECT_EQ(f.record_button().get_state(), 1);
    tick();
    EXPECT_TRUE(f.record_countdown_armed());
    f.on_command(L"Record");
    EXPECT_TRUE(document().is_paused());
    EXPECT_TRUE(document().is_recording());  // Record never stops a recording
    f.on_command(L"Record");
    EXPECT_FALSE(document().is_paused());
    run_ticks(1000);
    f.on_command(L"Stop");
    EXPECT_FALSE(document().is_recording());
    EXPECT_EQ(f.explorer().get_current_file(), file);
    document().notify(kStateChanged);
    EXPECT_TRUE(f.play_button().is_enabled());
}

TEST_F(MainFormTest, AFailedRecordingShowsTheErrorOnceAndStopsOnlyThatRecording) {
    use_format(L"PCM", 8000, 0);
    m_backend->supply_capture(std::vector<uint8_t>(8000 * 2 * 5, 0x10));
    MainForm& f = form();
    f.on_command(L"Record");
    ASSERT_TRUE(document().is_recording());
    const std::wstring file = document().get_record_file();
    run_ticks(400);
    device::set_available_physical_memory(0);  // the recording queue takes nothing more
    BoxAnswerer answerer(f);
    // The queue's writer thread fails on its own time and the form's tick reports it: give it up to 2 s
    // of device time, then keep ticking in real time until the form has seen it.
    tick_until([&] { return !document().is_recording() && !answerer.captions.empty(); }, 2000);
    device::set_available_physical_memory(100000000);
    run_ticks(1000);
    EXPECT_FALSE(document().is_recording());
    ASSERT_EQ(answerer.captions.size(), 1u);
    EXPECT_EQ(answerer.captions[0], m_properties->translate(L"on_recording_error_caption"));
    EXPECT_TRUE(std::filesystem::exists(device::encode_file_name(file)));
    // The form goes on: a new recording starts.
    f.on_command(L"Record");
    EXPECT_TRUE(document().is_recording());
    f.on_command(L"Stop");
}

TEST_F(MainFormTest, AHardwareButtonBoundToPlayStartsPlaybackAndTheJoystickSeeks) {
    write_pcm_wav("Documents/tone.wav", 44100 * 20, 2, 44100);
    device::reset_hardware_buttons(true, {0xC1, 0xC2});
    testing_support::DocumentHome::add_hardware_keys(0);
    os::registry_set_string(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\40C1", L"Name", L"Key 1");
    os::registry_set_string(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys\\40C2", L"Name", L"Key 2");
    UserSettings settings = document().settings();
    settings.buttons = {L"Play"};
    document().set_settings(settings);
    MainForm& f = form();
    f.explorer().refresh();
    ASSERT_EQ(f.hardware_keys().get_keys().size(), 2u);
    EXPECT_FALSE(device::shell_holds_button(0xC1));
    EXPECT_TRUE(device::shell_holds_button(0xC2));  // no command: the shell keeps it
    device::set_foreground_window(f.get_window());
    device::MemoryScreenBackend::key(0xC1);
    skinner::pump_messages();
    ASSERT_TRUE(document().is_playing());
    run_ticks(1000);
    const double before = document().get_position_seconds();
    EXPECT_TRUE(f.on_keydown(skinner::KEY_RIGHT));  // "Forward": 5 s on
    EXPECT_GT(document().get_position_seconds(), before + 4.0);
    f.on_command(L"Stop");
    m_form.reset();
    EXPECT_TRUE(device::shell_holds_button(0xC1));  // given back with the form
    device::reset_hardware_buttons();
}

// While a file's new name is typed, the arrow keys move the caret in the name: the joystick's seek
// actions wait until the edit ends.
TEST_F(MainFormTest, ArrowKeysMoveTheCaretOfARenameAndSeekOtherwise) {
    MainForm& f = play_a_tone();
    ASSERT_TRUE(document().is_playing());
    run_ticks(1000);
    f.explorer().execute_command(L"Rename");
    skinner::ControlEdit& edit = f.explorer().file_list().rename_edit();
    ASSERT_TRUE(edit.is_visible());
    const int caret = edit.get_caret();
    const double before = document().get_position_seconds();
    device::MemoryScreenBackend::key(device::VK_LEFT);
    skinner::pump_messages();
    EXPECT_EQ(edit.get_caret(), caret - 1) << "Left moves the caret";
    EXPECT_NEAR(document().get_position_seconds(), before, 0.5) << "and seeks nothing";
    device::MemoryScreenBackend::key(device::VK_ESCAPE);
    skinner::pump_messages();
    ASSERT_FALSE(edit.is_visible());
    EXPECT_TRUE(f.on_keydown(skinner::KEY_RIGHT));  // the edit ended: "Forward", 5 s on
    EXPECT_GT(document().get_position_seconds(), before + 4.0);
}

// The Record and Stop buttons are the dialogs' Yes and Cancel kinds (the soft keys place them so), but
// on the main window Enter and Escape keep their own meaning: Escape stops nothing.
TEST_F(MainFormTest, EscapeOnTheMainWindowDoesNotPressItsStopButton) {
    play_a_tone();
    ASSERT_TRUE(document().is_playing());
    device::MemoryScreenBackend::key(device::VK_ESCAPE);
    skinner::pump_messages();
    EXPECT_TRUE(document().is_playing());
}

// The pixels of the form's window that a full repaint changes: what a repaint of part of it left stale.
int stale_pixels(MainForm& form) {
    skinner::pump_messages();
    const device::WindowSurface shown = *device::get_window_surface(form.get_window());
    form.repaint_all();
    skinner::pump_messages();
    const device::WindowSurface whole = *device::get_window_surface(form.get_window());
    int stale = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            stale += shown.pixel(x, y) != whole.pixel(x, y);
        }
    }
    return stale;
}

// A stop tapped while a lamp is lit: the clock's digits and the speed text repaint in one box that
// covers the lower part of the lamps, and the lamp's next tick turns it off whole.
TEST_F(MainFormTest, AfterAStopTheLampsShowOnePictureWhole) {
    const struct {
        const char* what;
        const wchar_t* lamp;
        std::function<void()> start;
    } cases[] = {
        {"playing", L"checkPlay",
         [&] {
             write_pcm_wav("Documents/tone.wav", 8000 * 30, 1, 8000);
             form().explorer().refresh();
             form().explorer().select_path(wpath("Documents/tone.wav"));
             form().on_command(L"Play");
         }},
        {"recording MP3", L"checkRec",
         [&] {
             use_format(L"MP3", 8000, 16);
             m_backend->supply_capture(std::vector<uint8_t>(8000 * 2 * 10, 0x10));
             form().on_command(L"Record");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        auto* lamp = dynamic_cast<ControlFlash*>(form().find_control(c.lamp));
        ASSERT_NE(lamp, nullptr);
        for (int step = 0; step < 40 && !lamp->shows_on(); ++step) {
            device::Clock::advance(100);
            document().player().sync();
            tick();
            skinner::pump_messages();
        }
        ASSERT_TRUE(lamp->shows_on());
        device::Clock::advance(50);
        skinner::pump_messages();  // the lamp's tick paints it lit
        skinner::Control* stop = form().find_control(L"btnStop");
        const skinner::Point at{stop->get_position().x + stop->get_size().x / 2,
                                stop->get_position().y + stop->get_size().y / 2};
        device::set_foreground_window(form().get_window());
        device::MemoryScreenBackend::tap(device::client_to_screen(form().get_window(), at));
        skinner::pump_messages();
        ASSERT_FALSE(document().is_playing() || document().is_recording());
        run_ticks(1000);
        skinner::pump_messages();
        EXPECT_EQ(stale_pixels(form()), 0);
        m_form.reset();
    }
}

TEST_F(MainFormTest, TheFileMenuListsSettingsHelpAboutAndExit) {
    MainForm& f = form();
    skinner::MenuItem file(L"File", L"File");
    f.on_init_menu(file);
    ASSERT_EQ(file.children.size(), 4);
    const wchar_t* ids[] = {L"Settings", L"Help", L"About", L"Exit"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(file.children[i].id, ids[i]);
        EXPECT_EQ(file.children[i].caption, m_properties->translate(ids[i]));
    }
    EXPECT_TRUE(file.children[0].separator_after);
    EXPECT_FALSE(file.children[1].separator_after);
    skinner::MenuItem other(L"Mode", L"");
    f.on_init_menu(other);
    EXPECT_TRUE(other.children.empty());
}

}  // namespace
}  // namespace app_testing
