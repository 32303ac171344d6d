// The built program in its two soft-key faces (TAMBERLIVOXEN_PLATFORM=softkeys and smartphone) in an
// X11 window under Xvfb, driven by the keyboard alone through xdotool: F1 and F2 are the soft keys. A
// recording started with the left key and stopped from the right key's menu holds the tone ALSA's file
// plugin captured; the settings dialog opens from the menu's File entry, changes its page (Right, and on
// a Smartphone the page chosen from its right key's menu) and closes with its OK on the left key; a file
// is renamed from its menu (the menu key) through the in-place edit, on a Smartphone its native window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/program/program_process.h"
#include "tests/support/outside_tool.h"
#include "tests/support/xvfb_server.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::run_tool;

struct Face {
    const char* platform;
    int ups_to_stop;  // Up presses from the right key's menu's end to its Stop
};

class SoftKeyProgramTest : public ::testing::TestWithParam<Face> {
  protected:
    void SetUp() override {
        if (testing_support::find_tool("Xvfb").empty() || testing_support::find_tool("xdotool").empty() ||
            testing_support::find_tool("import").empty()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        }
        m_server = std::make_unique<testing_support::XvfbServer>("640x700x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }

    std::string run_on_display(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {"env", "DISPLAY=" + m_server->display()});
        return run_tool(argv).output;
    }
    std::string find_window() const {
        const std::string found =
            run_on_display({"xdotool", "search", "--onlyvisible", "--name", "^Tamberlivoxen$"});
        return found.substr(0, found.find('\n'));
    }
    std::string shown() const {
        return run_on_display({"import", "-window", m_window, "-depth", "8", "rgb:-"});
    }
    // Whether a band of rows of two window images (480 pixels wide) differs.
    static bool rows_differ(const std::string& a, const std::string& b, int top, int bottom) {
        const size_t row = 480 * 3;
        if (a.size() != b.size() || a.size() < row * static_cast<size_t>(bottom)) {
            return true;
        }
        return a.compare(row * static_cast<size_t>(top), row * static_cast<size_t>(bottom - top), b,
                         row * static_cast<size_t>(top), row * static_cast<size_t>(bottom - top)) != 0;
    }
    // Keys typed one after another, each once the window has drawn what the one before did.
    void keys(const std::vector<std::string>& names) const {
        for (const std::string& name : names) {
            const std::string before = shown();
            run_on_display({"xdotool", "key", name});
            wait_until(5, [&] { return shown() != before; });
        }
    }
    // The environment of a start in this test's face.
    std::map<std::string, std::string> face_environment() const {
        auto env = m_home.environment(m_server->display());
        env["TAMBERLIVOXEN_PLATFORM"] = GetParam().platform;
        // Taken inside the loop: the window takes keys then.
        env["TAMBERLIVOXEN_SCREENSHOT"] = started_shot();
        return env;
    }
    std::string started_shot() const { return m_home.file("started.png"); }
    // True once the program's window is shown and its loop runs.
    bool wait_for_window() {
        return wait_until(30, [&] {
            m_window = find_window();
            return !m_window.empty() && file_size(started_shot()) > 0;
        });
    }
    void keep_screen(const std::string& name) const {
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            run_on_display({"import", "-window", m_window, std::string(shots) + "/" + name + ".png"});
        }
    }

    std::string recording() const {
        for (const auto& entry : fs::directory_iterator(m_home.documents())) {
            if (entry.path().extension() == ".mp3") {
                return entry.path().string();
            }
        }
        return {};
    }

    ProgramHome m_home;
    std::unique_ptr<testing_support::XvfbServer> m_server;
    std::string m_window;
};

TEST_P(SoftKeyProgramTest, RecordStopAndTheSettingsDialogWithTheSoftKeysAndTheKeyboardOnly) {
    ToneSoundCard card(m_home, 30);
    auto env = face_environment();
    card.use_in(env);
    const std::string log = m_home.file("program.log");
    ProgramProcess program(env, {}, log);
    ASSERT_TRUE(wait_for_window()) << read_all(log);
    const std::string face = GetParam().platform;

    // Record: the left soft key. Capture reads the FIFO once it has begun; three seconds of tone.
    const std::string& echo = card.echo();
    run_on_display({"xdotool", "key", "F1"});
    ASSERT_TRUE(wait_until(30, [&] { return file_size(echo) > 0 && !recording().empty(); })) << read_all(log);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    keep_screen("x11-" + face + "-recording");
    // Stop: the right soft key's menu, Up from its end to Stop, Enter.
    const std::string recording_shown = shown();
    run_on_display({"xdotool", "key", "F2"});
    ASSERT_TRUE(wait_until(10, [&] { return shown() != recording_shown; })) << "the menu did not open";
    std::vector<std::string> to_stop(static_cast<size_t>(GetParam().ups_to_stop), "Up");
    to_stop.push_back("Return");
    keys(to_stop);
    const std::string file = recording();
    ASSERT_FALSE(file.empty());
    // Stopped: the file stops growing and holds more than its header; its sound is the tone.
    size_t last = 0;
    ASSERT_TRUE(wait_until(20, [&] {
        const size_t now = file_size(file);
        const bool still = now == last && now > 8000;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return still;
    })) << read_all(log);
    card.stop();

    // The settings dialog: the right key's menu, File (the first row), its Settings (the first row).
    const std::string main = shown();
    keys({"F2", "Down", "Return", "Down", "Return"});
    ASSERT_TRUE(wait_until(10, [&] { return rows_differ(shown(), main, 0, 52); }))
        << "the settings dialog did not open (its title)";
    keep_screen("x11-" + face + "-settings");
    // Another page: Right on the first page shows the second.
    const std::string first_page = shown();
    keys({"Right"});
    EXPECT_TRUE(wait_until(10, [&] { return rows_differ(shown(), first_page, 52, 500); }))
        << "Right did not change the page";
    if (face == "smartphone") {
        // The pages are in the right key's menu too: the last row is the skin page.
        const std::string second_page = shown();
        keys({"F2", "Up", "Return"});
        EXPECT_TRUE(wait_until(10, [&] { return rows_differ(shown(), second_page, 52, 500); }))
            << "the menu's page did not show";
    }
    keep_screen("x11-" + face + "-settings-page");
    // OK on the left key closes the dialog and stores the settings.
    const std::string settings_file = m_home.app() + "/Tamberlivoxen.xml";
    fs::remove(settings_file);
    keys({"F1"});
    EXPECT_TRUE(wait_until(10, [&] { return !rows_differ(shown(), main, 0, 52); }))
        << "the dialog did not close";
    EXPECT_TRUE(wait_until(10, [&] { return fs::exists(settings_file); })) << "OK stored no settings";
    EXPECT_EQ(program.terminate(30), 0);

    // The recording is an MP3 stream of the tone: decoded by the build's audio-probe, it is loud.
    const std::string decoded = m_home.file("decoded.wav");
    const auto probe =
        run_tool({std::string(TLX_BINARY_DIR) + "/tools/audio-probe", file, "--decode", decoded});
    ASSERT_EQ(probe.exit_code, 0) << probe.output;
    EXPECT_NE(probe.output.find("mp3"), std::string::npos) << probe.output;
    const auto level =
        run_tool({"python3", "-c",
                  "import sys, wave\n"
                  "try:\n import numpy\nexcept ImportError:\n print('skip'); sys.exit(0)\n"
                  "w=wave.open(sys.argv[1])\n"
                  "d=numpy.frombuffer(w.readframes(w.getnframes()),dtype='<i2').astype(float)\n"
                  "print('level', numpy.sqrt(numpy.mean(d[len(d)//4:]**2)))",
                  decoded});
    EXPECT_EQ(level.exit_code, 0) << level.output;
    if (level.output.rfind("level", 0) == 0) {
        EXPECT_GT(std::stod(level.output.substr(6)), 500.0) << level.output;
    }
}

// A file renamed with keys alone: Down selects the explorer's first file, the menu key opens its menu,
// Down to Rename (Paste cannot be chosen and is passed over) and Enter open the edit over its row (on a
// Smartphone the native edit window, where the X input method types), End and Shift+Home select the
// name, the new one is typed, a character deleted (a Smartphone's Back key, Backspace elsewhere) and Enter
// ends the edit.
TEST_P(SoftKeyProgramTest, AFileIsRenamedWithTheKeyboardOnly) {
    ASSERT_TRUE(write_tone_wav(m_home.documents() + "/Voice memo.wav", 16000));
    const std::string log = m_home.file("program.log");
    ProgramProcess program(face_environment(), {}, log);
    ASSERT_TRUE(wait_for_window()) << read_all(log);
    const std::string face = GetParam().platform;
    keys({"Down", "Menu", "Down", "Down", "Down", "Down", "Return", "End", "shift+Home"});
    run_on_display({"xdotool", "type", "--delay", "30", "Interviews"});
    const std::string renamed = m_home.documents() + "/Interview.wav";
    keys({face == "smartphone" ? "Escape" : "BackSpace"});
    keep_screen("x11-" + face + "-rename");
    // The edit stands over the file's row (y 384 to 412 at 480x640): a Smartphone's native edit is a
    // white field, the skinned one of the soft-key Pocket PC is drawn in the dark skin.
    const std::string image = shown();
    size_t white = 0;
    for (size_t i = 384 * 480 * 3; i + 2 < 412 * 480 * 3 && i + 2 < image.size(); i += 3) {
        white += image.compare(i, 3, "\xff\xff\xff") == 0 ? 1 : 0;
    }
    EXPECT_EQ(white > 2000, face == "smartphone") << white << " white pixels in the row";
    keys({"Return"});
    EXPECT_TRUE(wait_until(10, [&] { return fs::exists(renamed); }))
        << read_all(log) << run_tool({"ls", m_home.documents()}).output;
    EXPECT_FALSE(fs::exists(m_home.documents() + "/Voice memo.wav"));
    EXPECT_EQ(program.terminate(30), 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, SoftKeyProgramTest,
                         ::testing::Values(Face{"softkeys", 1}, Face{"smartphone", 2}),
                         [](const auto& info) { return std::string(info.param.platform); });

}  // namespace
}  // namespace app_testing
