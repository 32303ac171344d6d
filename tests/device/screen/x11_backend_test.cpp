// The X11 backend shows the same pixels as the headless one: one form, driven once by injected input on
// the memory backend and once through a real X server (Xvfb, started here on a free display) by xdotool,
// must leave identical screens. Skips when Xvfb, xdotool or ImageMagick's import is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/screen/x11/x11_screen_backend.h"
#include "device/shell/shell.h"
#include "device/window/window.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "tests/device/screen/x11_close_box.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/forms/form_fixture.h"
#include "tests/support/outside_tool.h"
#include "tests/support/xvfb_server.h"

namespace {

using namespace skinner;
using skinner::testing::Swatch;

class TapForm : public Form {
  public:
    explicit TapForm(Properties* p)
        : Form(nullptr, p, L"Main"),
          a(this, L"swA", device::rgb(200, 0, 0)),
          b(this, L"swB", device::rgb(0, 160, 0)),
          menu(this, L"menuMain", 2),
          file(this, L"menuFile", L"File", 1) {}
    void on_click(Control* source, const ButtonEvent&) override {
        static_cast<Swatch*>(source)->m_colour ^= 0x00FFFF;  // the tap shows
        source->invalidate();
    }
    Swatch a;
    Swatch b;
    ControlMenuMain menu;
    MenuMainButton file;
};

struct Driver {
    std::function<void(device::Point)> tap;
    std::function<void()> type_x;
    std::function<void()> close_box;  // the user closes the device screen's window
    std::function<void()> after_all = [] {};
};

// Runs the form: a tap on swA, one on swB, then closes it; steps wait for the previous tap to show.
void run_scenario(device::Screen& screen, const Driver& driver) {
    device::Shell shell(screen);
    Properties properties(skinner::testing::load_test_skin(skinner::testing::kFormSkin, {240, 320}));
    TapForm form(&properties);
    int step = 0;
    device::register_class({"X11Script", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "X11Script";
    params.message_only = true;
    const device::WindowId ticker = device::create_window(params);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    device::set_window_proc(ticker,
                            [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
                                if (m != device::WM_TIMER) {
                                    return device::default_window_proc(w, m, wp, lp);
                                }
                                const bool late = std::chrono::steady_clock::now() > deadline;
                                switch (step) {
                                    case 0:
                                        driver.tap({20, 26 + 20});
                                        ++step;
                                        break;
                                    case 1:
                                        if (form.a.taps == 1 || late) {
                                            driver.type_x();
                                            ++step;
                                        }
                                        break;
                                    case 2:
                                        if (form.a.text == L"x" || late) {
                                            driver.tap({110, 26 + 20});
                                            ++step;
                                        }
                                        break;
                                    case 3:
                                        if (form.b.taps == 1 || late) {
                                            ++step;
                                            driver.close_box();
                                        }
                                        break;
                                    default:
                                        break;
                                }
                                return device::LResult{0};
                            });
    device::set_timer(ticker, 1, 20);
    form.do_modal();
    device::destroy_window(ticker);
    EXPECT_EQ(form.a.taps, 1);
    EXPECT_EQ(form.b.taps, 1);
    EXPECT_EQ(form.a.text, L"x");  // the key typed its character into the focused control
    form.show(true);               // the final picture: the form after both taps, shown again
    shell.refresh();
    driver.after_all();
}

std::string frame_rgb(const device::WindowSurface& frame) {
    std::string rgb;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const uint32_t p = frame.pixel(x, y);
            rgb += static_cast<char>((p >> 16) & 0xFF);
            rgb += static_cast<char>((p >> 8) & 0xFF);
            rgb += static_cast<char>(p & 0xFF);
        }
    }
    return rgb;
}

TEST(X11Backend, ShowsTheSamePixelsAsTheHeadlessBackend) {
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    TLX_REQUIRE_TOOL("import");
    testing_support::TestHome home;  // the forms read "Flicker" from a registry store of this test's own

    std::string headless;
    {
        device::Screen screen(std::make_unique<device::MemoryScreenBackend>(device::Size{240, 320}));
        Driver driver;
        driver.tap = [](device::Point p) { device::MemoryScreenBackend::tap(p); };
        driver.type_x = [] { device::MemoryScreenBackend::key('X', 'x'); };
        // What the X11 backend does with its close box.
        driver.close_box = [] {
            device::post_message(device::get_foreground_window(), device::WM_CLOSE, 0, 0);
        };
        run_scenario(screen, driver);
        headless = frame_rgb(screen.frame());
        // The tapped swatch shows its new colour: the picture is the form after its input.
        EXPECT_EQ(device::colour_from_pixel(screen.frame().pixel(20, 46)), device::rgb(0x37, 0xFF, 0x00));
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            device::save_surface_png(screen.frame(), std::string(shots) + "/x11_headless.png");
        }
    }

    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    const std::string window = std::to_string(backend->window());
    std::string shown;
    {
        device::Screen screen(std::move(backend));
        const std::string display = server.display();
        Driver driver;
        driver.tap = [display](device::Point p) {
            testing_support::run_tool(
                {"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}, {});
        };
        driver.type_x = [] { testing_support::run_tool({"xdotool", "key", "x"}, {}); };
        const unsigned long x_window = std::stoul(window);
        driver.close_box = [display, x_window] { EXPECT_TRUE(send_x11_close_box(display, x_window)); };
        setenv("DISPLAY", server.display().c_str(), 1);
        driver.after_all = [&] {
            const auto result = testing_support::run_tool(
                {"import", "-display", display, "-window", window, "-depth", "8", "rgb:-"});
            shown = result.output;
        };
        run_scenario(screen, driver);
        unsetenv("DISPLAY");
    }
    ASSERT_EQ(shown.size(), headless.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        differing += shown[i] != headless[i];
    }
    EXPECT_EQ(differing, 0u);
}

// A hidden start opens its window unmapped: it never shows, not even for a moment, until it is mapped.
TEST(X11Backend, AWindowOpenedUnmappedShowsOnlyOnceMapped) {
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const auto visible = [&server] {
        return testing_support::run_tool({"env", "DISPLAY=" + server.display(), "xdotool", "search",
                                          "--onlyvisible", "--name", "^Tamberlivoxen$"})
            .output;
    };
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display(), false);
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    EXPECT_EQ(visible(), "");
    backend->set_mapped(true);
    EXPECT_EQ(visible(), std::to_string(backend->window()) + "\n");
}

// The desktop's title of the screen's window follows the active window's (as the title strip does), in
// UTF-8 for today's desktops and in the old encodings for the rest: Latin-1 where it reaches, compound
// text beyond it. With no window active it is the program's name again.
TEST(X11Backend, TheDesktopTitleFollowsTheActiveWindowInUtf8AndTheOldEncodings) {
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xprop");
    testing_support::TestHome home;
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    const std::string window = std::to_string(backend->window());
    device::Screen screen(std::move(backend));
    device::Shell shell(screen);
    // xprop prints what it reads in its own locale's encoding: UTF-8 here.
    const auto property = [&](const char* name) {
        return testing_support::run_tool(
                   {"env", "DISPLAY=" + server.display(), "LC_ALL=C.UTF-8", "xprop", "-id", window, name})
            .output;
    };
    EXPECT_EQ(property("_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Tamberlivoxen\"\n");
    EXPECT_EQ(property("WM_NAME"), "WM_NAME(STRING) = \"Tamberlivoxen\"\n");

    device::register_class({"X11TitleWindow", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "X11TitleWindow";
    params.title = L"Запись — 録音";
    params.style = device::WS_VISIBLE;
    const device::WindowId shown = device::create_window(params);
    shell.refresh();
    EXPECT_EQ(property("_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Запись — 録音\"\n");
    EXPECT_EQ(property("_NET_WM_ICON_NAME"), "_NET_WM_ICON_NAME(UTF8_STRING) = \"Запись — 録音\"\n");
    EXPECT_EQ(property("WM_NAME"), "WM_NAME(COMPOUND_TEXT) = \"Запись — 録音\"\n");

    device::set_window_text(shown, L"Größe");
    shell.refresh();
    EXPECT_EQ(property("_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Größe\"\n");
    EXPECT_EQ(property("WM_NAME"), "WM_NAME(STRING) = \"Größe\"\n");

    device::destroy_window(shown);
    shell.refresh();
    EXPECT_EQ(property("_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"Tamberlivoxen\"\n");
}

}  // namespace
