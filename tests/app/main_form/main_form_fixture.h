#pragma once
// The main form as the program builds it: the default skin of the build tree at 480x640 in English, on
// the in-memory screen and sound device, with the document of the recording fixture (manual clock).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/main_form/main_form.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/display_power.h"
#include "document/settings/dialog_properties.h"
#include "foundation/path_macros.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/forms/message_loop.h"
#include "skinner/skin/properties.h"
#include "tests/app/panels/panels_fixture.h"
#include "tests/document/recording_fixture.h"

namespace app_testing {

class MainFormTest : public testing_support::RecordingFixture {
  protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        if (m_real_clock) {
            device::Clock::use_real();  // the dialogs' own timers and workers run on it
        }
        m_screen =
            std::make_unique<device::Screen>(std::make_unique<device::MemoryScreenBackend>(m_screen_size));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        device::reset_display_power();  // on, whatever an earlier test's turn-off countdown left
        document();
        m_properties = std::make_unique<skinner::Properties>(
            built_file("skins/Default/Default.skin"),
            skinner::ScreenSize{m_screen_size.width, m_screen_size.height});
        ASSERT_TRUE(m_properties->skin().is_valid());
        ASSERT_TRUE(m_properties->set_language(built_file("English.lng")));
    }
    void TearDown() override {
        m_form.reset();
        m_properties.reset();
        m_document.reset();
        destroy_dialog_properties();
        m_shell.reset();
        m_screen.reset();
        RecordingFixture::TearDown();
    }

    MainForm& form() {
        if (!m_form) {
            m_form = std::make_unique<MainForm>(m_properties.get(), L"Main");
            m_form->show(true);
            document().notify(ChangeNotice(true, true, true, true));
            skinner::pump_messages();
        }
        return *m_form;
    }
    // The program folder as the program finds it: the built skins and languages, the About box's logos,
    // the menu bar's toolbar strips and the help pages, copied into the test's own application folder.
    void install_program_files() {
        namespace fs = std::filesystem;
        for (const char* item : {"skins", "fun", "resources", "help", "English.lng", "German.lng"}) {
            fs::copy(std::string(TLX_BINARY_DIR) + "/" + item, path(item),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    // A 20 s stereo tone in the documents folder, selected in the list and playing, the window in front.
    MainForm& play_a_tone() {
        write_pcm_wav("Documents/tone.wav", 44100 * 20, 2, 44100);
        MainForm& f = form();
        f.explorer().refresh();
        f.explorer().select_path(wpath("Documents/tone.wav"));
        f.on_command(L"Play");
        device::set_foreground_window(f.get_window());
        return f;
    }
    // One tick of the form's own timer, as the window's timer delivers it.
    void tick() { form().on_timer_broadcast(form().timer_id()); }
    // `ms` of device time with the form's ticks every 200 ms.
    void run_ticks(int ms) {
        for (int t = 0; t < ms; t += kTickMs) {
            device::Clock::advance(kTickMs);
            document().player().sync();
            if (audio::RecorderPCM* recorder = document().recorder()) {
                recorder->sync();  // what the device captured has reached the chain, busy machine or not
            }
            tick();
        }
    }

    // Device time in ticks (up to `device_ms`), then ticks in real time, until `done` answers true or a
    // generous real-time bound has passed: for what the recording queue's thread does on its own time.
    template <typename Done>
    void tick_until(Done done, int device_ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int elapsed = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            if (elapsed < device_ms) {
                run_ticks(kTickMs);
                elapsed += kTickMs;
            } else {
                tick();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool m_real_clock = false;             // set by a derived fixture's constructor
    device::Size m_screen_size{480, 640};  // likewise
    skinner::AutoControlsInstalled m_auto;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<skinner::Properties> m_properties;
    std::unique_ptr<MainForm> m_form;
};

}  // namespace app_testing
