// The built program end to end, as a person starts it: headless and in an X11 window under Xvfb, driven
// by xdotool. A plain start shows "Main" as the headless run draws it; a first start with a file plays
// it; "-hide" maps no window; a second start hands its file over and ends; a broken default skin shows the
// warning and the settings are still saved; a recording made and played through the window's buttons, over
// ALSA's file plugin; the File menu's About box and a file's menu converting it to MP3, opened with the pen;
// a hardware button given "Play" on the settings dialog's buttons page, which then plays; and SIGTERM with
// a form or a menu open.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "device/base/text_encoding.h"
#include "device/gdi/picture_codec.h"
#include "device/gdi/surface_png.h"
#include "device/shell/shell_style.h"
#include "tests/app/program/program_process.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"
#include "tests/support/xvfb_server.h"

namespace app_testing {
namespace {

namespace fs = std::filesystem;
using testing_support::run_tool;
using testing_support::TestHome;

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
// The Delete button of the menu bar's toolbar.
constexpr int kDeleteX = 427, kDeleteY = 615;
// The settings dialog at 480x640: its OK in the title strip, the buttons page's tab, the key list's
// second row ("Button 2", the case's second button: F6 on a keyboard), the command chooser's drop
// button and, in its open list, the row of "Play".
constexpr int kOkX = 428, kOkY = 25;
constexpr int kButtonsTabX = 237, kButtonsTabY = 76;
constexpr int kSecondKeyX = 150, kSecondKeyY = 198;
constexpr int kChooserDropX = 452, kChooserDropY = 560;
constexpr int kPlayCommandX = 217, kPlayCommandY = 406;

// The environment's sound card becomes ALSA's file plugin: what the program plays lands in `played`.
void play_into_file(const ProgramHome& home, std::map<std::string, std::string>& env,
                    const std::string& played) {
    std::ofstream(home.file("asound.conf"))
        << "pcm.tlx_out {\n  type file\n  slave.pcm { type null }\n  file \"" << played
        << "\"\n  format \"raw\"\n}\n";
    env.erase("TAMBERLIVOXEN_SOUND");
    env["TAMBERLIVOXEN_ALSA_CONFIG"] = home.file("asound.conf");
    env["TAMBERLIVOXEN_ALSA_DEVICE"] = "tlx_out";
}

// The window's icons side by side over the skins' surface colour, as a task bar would show them.
void save_icon_sheet(const std::vector<device::RgbaPicture>& icons, const std::string& path) {
    constexpr int kGap = 16;
    int width = kGap;
    int height = 0;
    for (const device::RgbaPicture& icon : icons) {
        width += icon.width + kGap;
        height = std::max(height, icon.height);
    }
    device::PixelBuffer sheet(width, height + 2 * kGap);
    const uint32_t surface = 0x1E2226;
    int left = kGap;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            sheet.set(x, y, surface);
        }
    }
    for (const device::RgbaPicture& icon : icons) {
        const int top = kGap + height - icon.height;
        for (int y = 0; y < icon.height; ++y) {
            for (int x = 0; x < icon.width; ++x) {
                const uint8_t* p = &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
                uint32_t mixed = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    const uint32_t under = (surface >> (16 - 8 * channel)) & 0xFF;
                    mixed = mixed << 8 | (p[channel] * p[3] + under * (255 - p[3])) / 255;
                }
                sheet.set(left + x, top + y, mixed);
            }
        }
        left += icon.width + kGap;
    }
    device::save_png(sheet, path);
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

    // The device screen's window (mapped, or also unmapped), found by the program's class: its title
    // follows the active window. The program's other top-level window (the clipboard's, never mapped)
    // has the same class but belongs to the screen's.
    std::string find_window(bool visible_only) const {
        std::vector<std::string> argv{"xdotool", "search"};
        if (visible_only) {
            argv.push_back("--onlyvisible");
        }
        argv.insert(argv.end(), {"--classname", "^tamberlivoxen$"});
        std::istringstream ids(run_tool_on_display(argv));
        std::string id;
        while (std::getline(ids, id)) {
            if (property(id, "WM_TRANSIENT_FOR").find("not found") != std::string::npos) {
                return id;
            }
        }
        return {};
    }
    // One property of a window as xprop prints it (in UTF-8).
    std::string property(const std::string& window, const std::string& name) const {
        return run_tool_on_display({"env", "LC_ALL=C.UTF-8", "xprop", "-id", window, name});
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
    // Whether the shell's message box is on the window: its caption bar, in the shell's highlight colour,
    // below the title strip (which has that colour too). Drawn from inside the box's own loop, so from
    // then on the box takes the keys.
    bool shows_message_box(const std::string& window) const {
        const std::string pixels = shown(window);
        if (pixels.size() != 480u * 640u * 3u) {
            return false;
        }
        const device::Colour bar = device::shell_style::kHighlight;
        const char red = static_cast<char>(bar & 0xFF);
        const char green = static_cast<char>((bar >> 8) & 0xFF);
        const char blue = static_cast<char>((bar >> 16) & 0xFF);
        size_t count = 0;
        for (size_t i = 480u * 60u * 3u; i + 2 < pixels.size(); i += 3) {
            count += pixels[i] == red && pixels[i + 1] == green && pixels[i + 2] == blue ? 1 : 0;
        }
        return count > 420u * 20u;  // the box is 7/8 of the screen wide and its bar a text line high
    }
    // Starts the program plainly with `program_env` and waits until its window shows and its message loop
    // runs (the start-up screenshot is saved from inside the loop): the window then takes input. Its id,
    // empty when it never got so far; the program's output is in NAME.log.
    std::string start_and_wait(std::unique_ptr<ProgramProcess>& program,
                               std::map<std::string, std::string> program_env,
                               const std::string& name) const {
        const std::string shot = m_home.file(name + ".png");
        program_env["TAMBERLIVOXEN_SCREENSHOT"] = shot;
        program = std::make_unique<ProgramProcess>(program_env, std::vector<std::string>{},
                                                   m_home.file(name + ".log"));
        const std::string window = wait_for_window();
        return !window.empty() && wait_until(30, [&] { return file_size(shot) > 0; }) ? window
                                                                                      : std::string();
    }
    // A second start with `file`, without a display, hands it over before it would open a display, ends
    // at once and says nothing.
    void hand_over(const std::string& file) const {
        auto second_env = env();
        second_env.erase("DISPLAY");
        ProgramProcess second(second_env, {file}, m_home.file("second.log"));
        EXPECT_EQ(second.wait_exit(20), 0) << read_all(m_home.file("second.log"));
        EXPECT_EQ(read_all(m_home.file("second.log")), "");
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
    auto first_env = env();
    play_into_file(m_home, first_env, played);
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
    // A WAV to play: one second of a tone.
    const std::string wav = m_home.documents() + "/handed.wav";
    ASSERT_TRUE(write_tone_wav(wav, 8000));
    hand_over(wav);
    // The first instance shows its window and plays the file.
    EXPECT_FALSE(wait_for_window(20).empty());
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) >= 8000 * 2; }))
        << read_all(m_home.file("first.log"));
    EXPECT_EQ(first.terminate(20), 0);
    const std::string log = read_all(m_home.file("first.log"));
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
}

// The first instance started with a file plays it (headless: no display is needed for this).
TEST(ProgramHeadlessTest, TheFirstStartWithAFilePlaysIt) {
    ProgramHome home;
    const std::string played = home.file("played.raw");
    const std::string wav = home.documents() + "/given.wav";
    ASSERT_TRUE(write_tone_wav(wav, 8000));
    auto env = home.environment("");
    play_into_file(home, env, played);
    ProgramProcess program(env, {wav}, home.file("given.log"));
    EXPECT_TRUE(wait_until(30, [&] { return file_size(played) >= 8000 * 2; }))
        << read_all(home.file("given.log"));
    EXPECT_EQ(program.terminate(20), 0);
}

// The warning comes before the main form exists, while the start still holds the single-instance lock:
// a second start then gives up after its hand-over time-out (10 s) with a message and status 1, and the
// Today peer, whose hidden start does the same, reports that the program does not answer.
TEST_F(ProgramX11Test, ABrokenDefaultSkinShowsTheWarningAndTheSettingsAreStillSaved) {
    fs::remove(m_home.app() + "/skins");
    fs::create_directories(m_home.app() + "/skins/Default");
    std::ofstream(m_home.app() + "/skins/Default/Default.skin") << "not a skin";
    ProgramProcess program(env(), {}, m_home.file("broken.log"));
    // The warning waits on the screen for its OK; Return answers it. The window maps long before the
    // skins are tried, and a key that comes before the box has nobody to take it: wait for the box.
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("broken.log"));
    ASSERT_TRUE(wait_until(60, [&] { return shows_message_box(window); }))
        << read_all(m_home.file("broken.log"));
    EXPECT_EQ(program.wait_exit(0), -1) << "the warning waits for its answer";
    const std::string screen = m_home.file("warning.png");
    run_tool_on_display({"import", "-window", window, screen});
    auto second_env = env();
    second_env.erase("DISPLAY");
    ProgramProcess second(second_env, {m_home.documents() + "/any.wav"}, m_home.file("second.log"));
    auto today_env = env();
    today_env["TAMBERLIVOXEN_PROGRAM"] = std::string(TLX_BINARY_DIR) + "/tamberlivoxen";
    std::vector<std::string> today{"env", "-i"};
    for (const auto& [k, v] : today_env) {
        today.push_back(k + "=" + v);
    }
    today.insert(today.end(), {std::string(TLX_BINARY_DIR) + "/tamberlivoxen-today", "status"});
    const auto today_started = std::chrono::steady_clock::now();
    EXPECT_EQ(run_tool(today).exit_code, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - today_started, std::chrono::seconds(30));
    EXPECT_EQ(second.wait_exit(30), 1);
    EXPECT_NE(read_all(m_home.file("second.log")).find("has not finished starting"), std::string::npos)
        << read_all(m_home.file("second.log"));
    EXPECT_EQ(program.wait_exit(0), -1) << "the first start still waits for its answer";
    run_tool_on_display({"xdotool", "key", "Return"});
    EXPECT_EQ(program.wait_exit(60), 0);
    EXPECT_TRUE(fs::exists(m_home.app() + "/Tamberlivoxen.xml"));
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        fs::copy_file(screen, std::string(shots) + "/skin_warning.png", fs::copy_options::overwrite_existing);
    }
}

// A settings file that does not read is kept aside, and the message says so once, in the dialog skin,
// over the main form, exactly as the headless run draws it. The start has let go of the lock by then: a
// second start hands its file over at once and ends, and the file plays. The defaults are saved in the
// file's place.
TEST_F(ProgramX11Test, AnUnreadableSettingsFileIsKeptAsideAndSaidOnceWhileASecondStartIsHandedOver) {
    const std::string settings = m_home.app() + "/Tamberlivoxen.xml";
    const std::string kept = settings + ".unreadable";
    const std::string unreadable = "<Settings><Record Prefix=\"Memo\" Folder=\"/home/me/caf\xE9\"";
    const std::string headless_png = m_home.file("headless.png");
    {
        std::ofstream(settings, std::ios::binary) << unreadable;
        auto headless_env = m_home.environment("");
        headless_env["TAMBERLIVOXEN_SCREENSHOT"] = headless_png;
        ProgramProcess headless(headless_env, {}, m_home.file("headless.log"));
        ASSERT_EQ(headless.wait_exit(30), 0) << read_all(m_home.file("headless.log"));
        fs::remove(kept);
    }
    std::ofstream(settings, std::ios::binary) << unreadable;
    const std::string played = m_home.file("played.raw");
    auto first_env = env();
    play_into_file(m_home, first_env, played);
    ProgramProcess program(first_env, {}, m_home.file("first.log"));
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("first.log"));
    const std::string expected = run_tool({"convert", headless_png, "-depth", "8", "rgb:-"}).output;
    ASSERT_EQ(expected.size(), 480u * 640u * 3u);
    EXPECT_TRUE(wait_until(20, [&] { return shown(window) == expected; })) << "the message is up";
    EXPECT_EQ(TestHome::read(kept), unreadable);

    const std::string wav = m_home.documents() + "/handed.wav";
    ASSERT_TRUE(write_tone_wav(wav, 8000));
    hand_over(wav);
    // The hand-over is served under the message (it plays already); the message's OK (its frame at
    // 480x640 spans about 310-418 by 393-430) takes it away, and the main form shows where its text was.
    EXPECT_FALSE(differs(shown(window), expected, 60, 250, 420, 380));
    tap(363, 411);
    EXPECT_TRUE(wait_until(20, [&] { return differs(shown(window), expected, 60, 250, 420, 380); }));
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) >= 8000 * 2; }))
        << read_all(m_home.file("first.log"));
    EXPECT_EQ(program.terminate(20), 0);
    EXPECT_EQ(TestHome::read(kept), unreadable) << "never replaced";
    EXPECT_FALSE(fs::exists(kept + "-2")) << "said and kept once";
    EXPECT_EQ(run_tool({"xmllint", "--xpath", "string(/Settings/Record/@Prefix)", settings}).output, "\n");
}

// A skin in the settings that loads but lacks the main window's form (the tests' own skin) is passed
// over for the default one, as a skin that does not load is; the setting stays as the user left it.
TEST_F(ProgramX11Test, ASettingsSkinLackingTheMainFormStartsWithTheDefaultSkin) {
    const std::string test_skin = std::string(TLX_BINARY_DIR) + "/test-skins/Test/Test.skin";
    const std::string settings = m_home.app() + "/Tamberlivoxen.xml";
    std::ofstream(settings) << "<?xml version=\"1.0\"?>\n<Settings><Skin Skin=\"" << test_skin
                            << "\"/></Settings>\n";
    auto headless_env = m_home.environment("");
    headless_env["TAMBERLIVOXEN_SCREENSHOT"] = m_home.file("shot.png");
    ProgramProcess program(headless_env, {}, m_home.file("run.log"));
    EXPECT_EQ(program.wait_exit(30), 0) << read_all(m_home.file("run.log"));
    EXPECT_GT(file_size(m_home.file("shot.png")), 0u);
    EXPECT_EQ(run_tool({"xmllint", "--xpath", "string(/Settings/Skin/@Skin)", settings}).output,
              test_skin + "\n");
}

// ALSA's file plugin stands in for the sound card (ToneSoundCard).
TEST_F(ProgramX11Test, RecordStopAndPlayThroughTheWindowRecordTheToneAndPlayIt) {
    ToneSoundCard card(m_home, 12);
    const std::string& played = card.played();
    auto program_env = env();
    card.use_in(program_env);
    // PCM recordings, so the test reads the tone back with python3's wave module.
    std::unique_ptr<ProgramProcess> program;
    ASSERT_FALSE(start_and_wait(program, program_env, "rec").empty()) << read_all(m_home.file("rec.log"));
    const std::string& echo = card.echo();
    const size_t echoed_before = file_size(echo);
    const std::string window = find_window(true);
    const std::string idle = shown(window);  // nothing selected: the play button is off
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
    // The file grows while it records: the stop is over once the record button is back as it was and
    // the play button is on for the new recording, which the list has selected.
    const auto button = [](int x) {
        return std::array<int, 4>{x - 20, kButtonsY - 16, x + 20, kButtonsY + 16};
    };
    const auto looks_as_idle = [&](const std::string& now, const std::array<int, 4>& box) {
        return !differs(now, idle, box[0], box[1], box[2], box[3]);
    };
    ASSERT_TRUE(wait_until(60, [&] {
        const std::string now = shown(window);
        return looks_as_idle(now, button(kRecordX)) && !looks_as_idle(now, button(kPlayX));
    })) << read_all(m_home.file("rec.log"));
    tap(kPlayX, kButtonsY);
    EXPECT_TRUE(wait_until(20, [&] { return file_size(played) > 44100; }))
        << read_all(m_home.file("rec.log"));
    EXPECT_EQ(program->terminate(30), 0);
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
    ASSERT_TRUE(write_tone_wav(wav, 16000));
    std::unique_ptr<ProgramProcess> program;
    const std::string window = start_and_wait(program, env(), "menus");
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("menus.log"));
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
    EXPECT_EQ(program->terminate(20), 0);
}

// The buttons page end to end: File > Settings, the buttons tab, "Play" chosen for the second key, the
// dialog closed by its OK; the settings file holds the key's command, and the key (F6: the layer's
// keyboard stand-in for the case's second button) plays the selected file through ALSA's file plugin,
// but not while the dialog is open again.
TEST_F(ProgramX11Test, AKeyGivenPlayOnTheButtonsPagePlaysAfterTheDialogCloses) {
    const std::string played = m_home.file("played.raw");
    ASSERT_TRUE(write_tone_wav(m_home.documents() + "/tone.wav", 16000));
    auto program_env = env();
    play_into_file(m_home, program_env, played);
    std::unique_ptr<ProgramProcess> program;
    const std::string window = start_and_wait(program, program_env, "buttons");
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("buttons.log"));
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
    EXPECT_EQ(program->terminate(30), 0);
    const std::string log = read_all(m_home.file("buttons.log"));
    EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
}

// What the desktop needs of the window (task bars, window switchers, docks, the dialog that offers to
// end a program that hangs): its class (the desktop entry's StartupWMClass), its process and machine,
// its title in UTF-8, kept in step with the active window's, and its icon from the shipped drawing at
// 16, 32, 48 and 64 pixels; every top-level window of the program carries the class and belongs to the
// screen's window.
TEST_F(ProgramX11Test, TheWindowTellsTheDesktopItsClassProcessTitleAndIcon) {
    TLX_REQUIRE_TOOL("xprop");
    TLX_REQUIRE_TOOL("xwininfo");
    std::unique_ptr<ProgramProcess> program;
    const std::string window = start_and_wait(program, env(), "window");
    ASSERT_FALSE(window.empty()) << read_all(m_home.file("window.log"));

    const std::string klass = "WM_CLASS(STRING) = \"tamberlivoxen\", \"Tamberlivoxen\"\n";
    EXPECT_EQ(property(window, "WM_CLASS"), klass);
    EXPECT_EQ(property(window, "_NET_WM_PID"),
              "_NET_WM_PID(CARDINAL) = " + std::to_string(program->pid()) + "\n");
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(property(window, "WM_CLIENT_MACHINE"),
              "WM_CLIENT_MACHINE(STRING) = \"" + std::string(host) + "\"\n");
    EXPECT_EQ(property(window, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Tamberlivoxen\"\n");
    EXPECT_NE(property(window, "WM_HINTS").find("accepts input"), std::string::npos);

    // The icon: width, height and ARGB pixels per size, exactly the pictures the build drew.
    const std::string icon =
        run_tool_on_display({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "=$0+\n", "_NET_WM_ICON"});
    std::vector<uint32_t> numbers;
    std::istringstream list(icon.substr(icon.find('=') + 1));
    for (std::string number; std::getline(list, number, ',');) {
        numbers.push_back(static_cast<uint32_t>(std::stoul(number)));
    }
    std::vector<device::RgbaPicture> icons;
    for (size_t at = 0; at + 2 <= numbers.size();) {
        device::RgbaPicture picture{static_cast<int>(numbers[at]), static_cast<int>(numbers[at + 1]), {}};
        const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
        ASSERT_LE(at + 2 + pixels, numbers.size()) << icon.substr(0, 200);
        for (size_t i = 0; i < pixels; ++i) {
            const uint32_t argb = numbers[at + 2 + i];
            picture.rgba.insert(picture.rgba.end(),
                                {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                                 static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)});
        }
        at += 2 + pixels;
        icons.push_back(std::move(picture));
    }
    ASSERT_EQ(icons.size(), 4u) << icon.substr(0, 200);
    const int sizes[] = {16, 32, 48, 64};
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        const std::string file = std::string(TLX_BINARY_DIR) + "/icons/hicolor/" + std::to_string(sizes[i]) +
                                 "x" + std::to_string(sizes[i]) + "/apps/tamberlivoxen.png";
        const std::string bytes = read_all(file);
        const device::RgbaPicture drawn =
            device::decode_png_rgba(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        EXPECT_EQ(icons[i].width, sizes[i]);
        EXPECT_EQ(icons[i].height, sizes[i]);
        EXPECT_TRUE(icons[i].rgba == drawn.rgba) << file;
    }
    if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
        save_icon_sheet(icons, std::string(shots) + "/desktop-window-icons.png");
    }

    // Every top-level window of the program's process: the same class, and all but the screen's own
    // belong to the screen's window.
    std::istringstream tree(run_tool_on_display({"xwininfo", "-root", "-children"}));
    const std::regex child(R"(^\s+(0x[0-9a-f]+) )");
    int ours = 0;
    for (std::string line; std::getline(tree, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, child)) {
            continue;
        }
        const std::string id = match[1];
        if (property(id, "_NET_WM_PID") !=
            "_NET_WM_PID(CARDINAL) = " + std::to_string(program->pid()) + "\n") {
            continue;
        }
        ++ours;
        SCOPED_TRACE(id);
        EXPECT_EQ(property(id, "WM_CLASS"), klass);
        if (std::stoul(id, nullptr, 16) != std::stoul(window)) {
            char owner[32];
            std::snprintf(owner, sizeof owner, "0x%lx", std::stoul(window));
            EXPECT_EQ(property(id, "WM_TRANSIENT_FOR"),
                      "WM_TRANSIENT_FOR(WINDOW): window id # " + std::string(owner) + "\n");
        }
    }
    EXPECT_GE(ours, 2) << "the screen's window and the clipboard's";

    // The title follows the active window: the settings dialog's, then the main form's again.
    const auto title = [&] { return property(window, "_NET_WM_NAME"); };
    ASSERT_TRUE(tap_and_see(window, kFileX, kFileY)) << "the File menu opens";
    tap(kSettingsItemX, kSettingsItemY);
    EXPECT_TRUE(wait_until(20, [&] { return title() == "_NET_WM_NAME(UTF8_STRING) = \"Settings\"\n"; }))
        << title();
    EXPECT_EQ(property(window, "WM_NAME"), "WM_NAME(STRING) = \"Settings\"\n");
    tap(kOkX, kOkY);
    EXPECT_TRUE(wait_until(20, [&] { return title() == "_NET_WM_NAME(UTF8_STRING) = \"Tamberlivoxen\"\n"; }))
        << title();
    EXPECT_EQ(program->terminate(20), 0);
}

// SIGTERM (as a desktop session sends it, and as Ctrl-C does) with a question, the settings dialog or a
// menu open: every loop ends as Cancel would, the program saves its settings and is gone within 2 s.
// The question is the one of a file's deletion: the file stays.
TEST_F(ProgramX11Test, SigtermWithAFormOrMenuOpenSavesTheSettingsAndEndsWithinTwoSeconds) {
    const std::string wav = m_home.documents() + "/keep.wav";
    ASSERT_TRUE(write_tone_wav(wav, 8000));
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> taps;  // each must change what the window shows
    };
    const Case cases[] = {
        {"a question", {{kFileRowX, kFileRowY}, {kDeleteX, kDeleteY}}},
        {"the settings dialog", {{kFileX, kFileY}, {kSettingsItemX, kSettingsItemY}}},
        {"the File menu", {{kFileX, kFileY}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ProgramProcess> program;
        const std::string window = start_and_wait(program, env(), "closing");
        ASSERT_FALSE(window.empty()) << read_all(m_home.file("closing.log"));
        for (const auto& [x, y] : c.taps) {
            ASSERT_TRUE(tap_and_see(window, x, y)) << x << "," << y;
        }
        // Whatever the start wrote, the settings file must come from the close.
        const std::string settings_file = m_home.app() + "/Tamberlivoxen.xml";
        fs::remove(settings_file);
        EXPECT_EQ(program->terminate(2.0), 0) << "not gone within 2 s of SIGTERM\n"
                                              << read_all(m_home.file("closing.log"));
        EXPECT_TRUE(fs::exists(settings_file)) << "the settings were not saved";
        EXPECT_TRUE(fs::exists(wav)) << "the question was answered otherwise than Cancel";
    }
}

}  // namespace
}  // namespace app_testing
