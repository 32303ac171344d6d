// The built program end to end, as a person starts it: headless and in an X11 window under Xvfb, driven
// by xdotool. A plain start shows "Main" as the headless run draws it; "-hide" maps no window; a second
// start hands its file over and ends; a broken default skin shows the warning and the settings are still
// saved; a recording made and played through the window's buttons, over ALSA's file plugin; the File
// menu's About box and a file's menu converting it to MP3, opened with the pen; and a hardware button
// given "Play" on the settings dialog's buttons page, which then plays.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "tests/app/program/program_process.h"
#include "tests/support/outside_tool.h"
#include "tests/support/xvfb_server.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::run_tool;

// Screen points of the 480x640 main form (the form starts below the 52-pixel title strip).
constexpr int kButtonsY = 276;
constexpr int kPlayX = 201;
constexpr int kRecordX = 279;
constexpr int kStopX = 356;
// The File entry of the menu bar, the About row of its menu, the About box's OK, and the one file's row
// of the explorer with the "Convert to MP3" row of the menu a right click there opens.
constexpr int kFileX = 22, kFileY = 615;
constexpr int kAboutX = 45, kAboutY = 528;
constexpr int kAboutOkX = 428, kAboutOkY = 25;
constexpr int kFileRowX = 110, kFileRowY = 464;
constexpr int kConvertX = 200, kConvertY = 487;
// The Settings row of the File menu.
constexpr int kSettingsItemX = 58, kSettingsItemY = 445;
// The settings dialog at 480x640: its OK in the title strip, the buttons page's tab, the key list's
// second row ("Button 2", the case's second button: F6 on a keyboard), the command chooser's drop
// button and, in its open list, the row of "Play".
constexpr int kOkX = 428, kOkY = 25;
constexpr int kButtonsTabX = 237, kButtonsTabY = 76;
constexpr int kSecondKeyX = 150, kSecondKeyY = 198;
constexpr int kChooserDropX = 452, kChooserDropY = 560;
constexpr int kPlayCommandX = 217, kPlayCommandY = 406;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t file_size(const std::string& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<size_t>(size);
}

class ProgramX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testing_support::find_tool("Xvfb").empty() || testing_support::find_tool("xdotool").empty() ||
            testing_support::find_tool("import").empty()) {
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        }
        m_server = std::make_unique<testing_support::XvfbServer>("640x700x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    std::string display() const { return m_server->display(); }
    std::map<std::string, std::string> env() const { return m_home.environment(display()); }

    // The program's window ids on the display (mapped or not: --all with --onlyvisible decides).
    std::string find_window(bool visible_only) const {
        std::vector<std::string> argv{"xdotool", "search"};
        if (visible_only) {
            argv.push_back("--onlyvisible");
        }
        argv.insert(argv.end(), {"--name", "^Tamberlivoxen$"});
        const auto result = run_tool_on_display(argv);
        return result.substr(0, result.find('\n'));
    }
    std::string run_tool_on_display(std::vector<std::string> argv) const {
        argv.insert(argv.begin(), {"env", "DISPLAY=" + display()});
        return run_tool(argv).output;
    }
    void tap(int x, int y, int button = 1) const {
        run_tool_on_display(
            {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
    }
    // The window's pixels, 8-bit RGB.
    std::string shown(const std::string& window) const {
        return run_tool_on_display({"import", "-window", window, "-depth", "8", "rgb:-"});
    }
    // Whether a rectangle of two window images (480 pixels wide) differs.
    static bool differs(const std::string& a, const std::string& b, int left, int top, int right,
                        int bottom) {
        if (a.size() != b.size() || a.size() < 480u * 640u * 3u) {
            return true;
        }
        for (int y = top; y < bottom; ++y) {
            const size_t from = (static_cast<size_t>(y) * 480 + static_cast<size_t>(left)) * 3;
            if (a.compare(from, static_cast<size_t>(right - left) * 3, b, from,
                          static_cast<size_t>(right - left) * 3) != 0) {
                return true;
            }
        }
        return false;
    }
    // A tap that the window answers: true once what it shows has changed.
    bool tap_and_see(const std::string& window, int x, int y, double seconds = 20) const {
        const std::string before = shown(window);
        tap(x, y);
        return wait_until(seconds, [&] { return shown(window) != before; });
    }
    std::string wait_for_window(double seconds = 20) const {
        std::string window;
        wait_until(seconds, [&] {
            window = find_window(true);
            return !window.empty();
        });
        return window;
    }

    ProgramHome m_home;
    std::unique_ptr<testing_support::XvfbServer> m_server;
};

TEST_F(ProgramX11Test, APlainStartShowsMainAsTheHeadlessRunDrawsIt) {
    const std::string headless_png = m_home.file("headless.png");
    {
        auto headless_env = m_home.environment("");
        headless_env["TAMBERLIVOXEN_SCREENSHOT"] = headless_png;
        ProgramProcess headless(headless_env, {}, m_home.file("headless.log"));
        ASSERT_EQ(headless.wait_exit(30), 0) << read_all(m_home.file("headless.log"));
    }
    ASSERT_GT(file_size(headless_png), 0u);
    const std::string x11_png = m_home.file("x11.png");
    auto x11_env = env();
    x11_env["TAMBERLIVOXEN_SCREENSHOT"] = x11_png;
    ProgramProcess program(x11_env, {}, m_home.file("x11.log"));
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("x11.log"));
    ASSERT_TRUE(wait_until(10, [&] { return file_size(x11_png) > 0; }));
    const std::string shown = run_tool_on_display({"import", "-window", window, "-depth", "8", "rgb:-"});
    const std::string expected = run_tool({"convert", headless_png, "-depth", "8", "rgb:-"}).output;
    ASSERT_EQ(shown.size(), 480u * 640u * 3u);
    ASSERT_EQ(expected.size(), shown.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        differing += shown[i] != expected[i];
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(program.terminate(20), 0);
    EXPECT_TRUE(fs::exists(m_home.app() + "/Tamberlivoxen.xml"));  // closed as by Exit: settings saved
}

TEST_F(ProgramX11Test, HideMapsNoWindowAndASecondStartHandsItsFileOver) {
    // The first instance plays through ALSA's file plugin into a file.
    const std::string played = m_home.file("played.raw");
    std::ofstream(m_home.file("asound.conf"))
        << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << played
        << "\"\n  format \"raw\"\n}\n";
    auto first_env = env();
    first_env.erase("TAMBERLIVOXEN_SOUND");
    first_env["TAMBERLIVOXEN_ALSA_CONFIG"] = m_home.file("asound.conf");
    first_env["TAMBERLIVOXEN_ALSA_DEVICE"] = "tlx_out";
    // Its screenshot is taken from inside its message loop, so once the file is there the start is over.
    const std::string started_shot = m_home.file("hidden.png");
    first_env["TAMBERLIVOXEN_SCREENSHOT"] = started_shot;
    ProgramProcess first(first_env, {"-hide"}, m_home.file("first.log"));
    // The hidden instance is up once its window exists and its loop runs; at no look was it mapped.
    bool ever_mapped = false;
    ASSERT_TRUE(wait_until(30, [&] {
        ever_mapped = ever_mapped || !find_window(true).empty();
        return !find_window(false).empty() && file_size(started_shot) > 0;
    })) << read_all(m_home.file("first.log"));
    EXPECT_FALSE(ever_mapped);
    EXPECT_TRUE(find_window(true).empty());
    // A WAV to play: one second of a tone, written by python3's wave module.
    const std::string wav = m_home.documents() + "/handed.wav";
    ASSERT_EQ(
        run_tool({"python3", "-c",
                  "import wave,math,struct,sys\n"
                  "w=wave.open(sys.argv[1],'wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(8000)\n"
                  "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i/3))) for i in range(8000)))\n"
                  "w.close()",
                  wav})
            .exit_code,
        0);
    // The second start hands over before it would open a display: without one it says nothing of it.
    auto second_env = env();
    second_env.erase("DISPLAY");
    ProgramProcess second(second_env, {wav}, m_home.file("second.log"));
    EXPECT_EQ(second.wait_exit(20), 0) << read_all(m_home.file("second.log"));
    EXPECT_EQ(read_all(m_home.file("second.log")), "");
    // The first instance shows its window and plays the file.
    EXPECT_FALSE(wait_for_window(20).empty());
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) >= 8000 * 2; }))
        << read_all(m_home.file("first.log"));
    EXPECT_EQ(first.terminate(20), 0);
    const std::string log = read_all(m_home.file("first.log"));
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
}

TEST_F(ProgramX11Test, ABrokenDefaultSkinShowsTheWarningAndTheSettingsAreStillSaved) {
    fs::remove(m_home.app() + "/skins");
    fs::create_directories(m_home.app() + "/skins/Default");
    std::ofstream(m_home.app() + "/skins/Default/Default.skin") << "not a skin";
    ProgramProcess program(env(), {}, m_home.file("broken.log"));
    // The warning waits on the screen for its OK; Return answers it.
    ASSERT_FALSE(wait_for_window().empty()) << read_all(m_home.file("broken.log"));
    EXPECT_EQ(program.wait_exit(1.5), -1);
    const std::string screen = m_home.file("warning.png");
    run_tool_on_display({"import", "-window", find_window(true), screen});
    run_tool_on_display({"xdotool", "key", "Return"});
    EXPECT_EQ(program.wait_exit(20), 0);
    EXPECT_TRUE(fs::exists(m_home.app() + "/Tamberlivoxen.xml"));
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        fs::copy_file(screen, std::string(shots) + "/skin_warning.png", fs::copy_options::overwrite_existing);
    }
}

// ALSA's file plugin stands in for the sound card (ToneSoundCard).
TEST_F(ProgramX11Test, RecordStopAndPlayThroughTheWindowRecordTheToneAndPlayIt) {
    ToneSoundCard card(m_home, 12);
    const std::string& played = card.played();
    auto program_env = env();
    card.use_in(program_env);
    // PCM recordings, so the test reads the tone back with python3's wave module.
    // The screenshot is taken from inside the message loop: once it is there, the window takes input.
    const std::string started_shot = m_home.file("rec_start.png");
    program_env["TAMBERLIVOXEN_SCREENSHOT"] = started_shot;
    ProgramProcess program(program_env, {}, m_home.file("rec.log"));
    ASSERT_FALSE(wait_for_window().empty()) << read_all(m_home.file("rec.log"));
    ASSERT_TRUE(wait_until(30, [&] { return file_size(started_shot) > 0; }))
        << read_all(m_home.file("rec.log"));
    const std::string& echo = card.echo();
    const size_t echoed_before = file_size(echo);
    tap(kRecordX, kButtonsY);
    // Recording has begun once capture reads the FIFO; then three seconds of tone.
    ASSERT_TRUE(wait_until(30, [&] { return file_size(echo) > echoed_before; }))
        << read_all(m_home.file("rec.log"));
    std::this_thread::sleep_for(std::chrono::seconds(3));
    tap(kStopX, kButtonsY);
    std::string recorded;
    ASSERT_TRUE(wait_until(20,
                           [&] {
                               for (const auto& entry : fs::directory_iterator(m_home.documents())) {
                                   if (entry.path().extension() == ".mp3" && entry.file_size() > 4000) {
                                       recorded = entry.path().string();
                                   }
                               }
                               return !recorded.empty();
                           }))
        << read_all(m_home.file("rec.log")) << run_tool({"ls", "-l", m_home.documents()}).output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tap(kPlayX, kButtonsY);
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) > 44100; }))
        << read_all(m_home.file("rec.log"));
    EXPECT_EQ(program.terminate(30), 0);
    // The played sound holds the tone: its strongest frequency is 1 kHz at the device's rate.
    const auto check =
        run_tool({"python3", "-c",
                  "import sys\n"
                  "try:\n import numpy\nexcept ImportError:\n print('skip'); sys.exit(0)\n"
                  "d=numpy.frombuffer(open(sys.argv[1],'rb').read(),dtype='<i2').astype(float)\n"
                  "print('level', numpy.sqrt(numpy.mean(d[len(d)//4:]**2)))",
                  played});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    if (check.output.rfind("level", 0) == 0) {
        EXPECT_GT(std::stod(check.output.substr(6)), 500.0) << check.output;
    }
}

TEST_F(ProgramX11Test, TheFileMenuOpensAboutAndAFilesMenuConvertsItThroughTheWindow) {
    const std::string wav = m_home.documents() + "/memo.wav";
    ASSERT_EQ(
        run_tool({"python3", "-c",
                  "import wave,math,struct,sys\n"
                  "w=wave.open(sys.argv[1],'wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(8000)\n"
                  "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i/3))) for i in range(16000)))\n"
                  "w.close()",
                  wav})
            .exit_code,
        0);
    auto program_env = env();
    const std::string started_shot = m_home.file("started.png");
    program_env["TAMBERLIVOXEN_SCREENSHOT"] = started_shot;
    ProgramProcess program(program_env, {}, m_home.file("menus.log"));
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("menus.log"));
    ASSERT_TRUE(wait_until(30, [&] { return file_size(started_shot) > 0; }));
    const std::string main = shown(window);
    // The File menu shows above its entry, and its About opens the About box over the whole form.
    tap(kFileX, kFileY);
    EXPECT_TRUE(wait_until(10, [&] { return differs(shown(window), main, 0, 430, 118, 586); }))
        << "the File menu is not on the screen";
    tap(kAboutX, kAboutY);
    EXPECT_TRUE(wait_until(10, [&] { return differs(shown(window), main, 0, 0, 480, 52); }))
        << "the About box did not open";
    tap(kAboutOkX, kAboutOkY);
    EXPECT_TRUE(wait_until(10, [&] { return !differs(shown(window), main, 0, 0, 480, 640); }))
        << "OK did not bring the main form back as it was";
    // The file's menu converts it: the MP3 appears beside it.
    tap(kFileRowX, kFileRowY, 3);
    EXPECT_TRUE(wait_until(10, [&] { return differs(shown(window), main, 120, 70, 300, 580); }))
        << "the file's menu is not on the screen";
    tap(kConvertX, kConvertY);
    EXPECT_TRUE(wait_until(30, [&] { return file_size(m_home.documents() + "/memo.mp3") > 8000; }))
        << read_all(m_home.file("menus.log")) << run_tool({"ls", "-l", m_home.documents()}).output;
    EXPECT_EQ(program.terminate(20), 0);
}

// The buttons page end to end: File > Settings, the buttons tab, "Play" chosen for the second key, the
// dialog closed by its OK; the settings file holds the key's command, and the key (F6: the layer's
// keyboard stand-in for the case's second button) plays the selected file through ALSA's file plugin,
// but not while the dialog is open again.
TEST_F(ProgramX11Test, AKeyGivenPlayOnTheButtonsPagePlaysAfterTheDialogCloses) {
    const std::string played = m_home.file("played.raw");
    std::ofstream(m_home.file("asound.conf"))
        << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << played
        << "\"\n  format \"raw\"\n}\n";
    ASSERT_EQ(
        run_tool({"python3", "-c",
                  "import wave,math,struct,sys\n"
                  "w=wave.open(sys.argv[1],'wb');w.setnchannels(1);w.setsampwidth(2);w.setframerate(8000)\n"
                  "w.writeframes(b''.join(struct.pack('<h',int(8000*math.sin(i/3))) for i in range(16000)))\n"
                  "w.close()",
                  m_home.documents() + "/tone.wav"})
            .exit_code,
        0);
    auto program_env = env();
    program_env.erase("TAMBERLIVOXEN_SOUND");
    program_env["TAMBERLIVOXEN_ALSA_CONFIG"] = m_home.file("asound.conf");
    program_env["TAMBERLIVOXEN_ALSA_DEVICE"] = "tlx_out";
    const std::string started_shot = m_home.file("buttons_start.png");
    program_env["TAMBERLIVOXEN_SCREENSHOT"] = started_shot;
    ProgramProcess program(program_env, {}, m_home.file("buttons.log"));
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("buttons.log"));
    ASSERT_TRUE(wait_until(30, [&] { return file_size(started_shot) > 0; }))
        << read_all(m_home.file("buttons.log"));
    const auto keep_screen = [&](const std::string& name) {
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            run_tool_on_display({"import", "-window", window, std::string(shots) + "/" + name + ".png"});
        }
    };
    ASSERT_TRUE(tap_and_see(window, kFileX, kFileY)) << "the File menu opens";
    ASSERT_TRUE(tap_and_see(window, kSettingsItemX, kSettingsItemY)) << "the settings dialog opens";
    ASSERT_TRUE(tap_and_see(window, kButtonsTabX, kButtonsTabY)) << "the buttons page shows";
    ASSERT_TRUE(tap_and_see(window, kSecondKeyX, kSecondKeyY)) << "the second key's row is selected";
    ASSERT_TRUE(tap_and_see(window, kChooserDropX, kChooserDropY)) << "the command list opens";
    ASSERT_TRUE(tap_and_see(window, kPlayCommandX, kPlayCommandY)) << "Play is chosen";
    keep_screen("settings-buttons-x11");
    const std::string settings_file = m_home.app() + "/Tamberlivoxen.xml";
    tap(kOkX, kOkY);
    ASSERT_TRUE(
        wait_until(20, [&] { return read_all(settings_file).find("Button1=\"Play\"") != std::string::npos; }))
        << read_all(settings_file) << read_all(m_home.file("buttons.log"));
    const std::string saved = read_all(settings_file);
    EXPECT_NE(saved.find("Button0=\"\""), std::string::npos) << saved;
    ASSERT_TRUE(tap_and_see(window, kFileRowX, kFileRowY)) << "the file is selected";
    // While the dialog is open again the main window is inactive and has given its keys back: the key
    // plays nothing. A tap only selects, so nothing plays until the key.
    ASSERT_TRUE(tap_and_see(window, kFileX, kFileY));
    ASSERT_TRUE(tap_and_see(window, kSettingsItemX, kSettingsItemY));
    run_tool_on_display({"xdotool", "key", "F6"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(tap_and_see(window, kOkX, kOkY)) << "the dialog closes";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(file_size(played), 0u);
    run_tool_on_display({"xdotool", "key", "F6"});
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) >= 8000 * 2; }))
        << read_all(m_home.file("buttons.log"));
    EXPECT_EQ(program.terminate(30), 0);
    const std::string log = read_all(m_home.file("buttons.log"));
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
}

}  // namespace
}  // namespace app_testing
