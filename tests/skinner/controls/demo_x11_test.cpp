// A demo form of the skinned controls (a panel from a template form holding a button, frames and a
// picture; a slider, a check box and an LCD on the form), driven by a tap on the button, a drag of the
// slider and a tap on the check box: once headless on the memory screen, once through a real X server
// (Xvfb) by xdotool. Both runs must leave identical screens. The X11 run skips when Xvfb, xdotool or
// ImageMagick's import is missing. With TLX_SCREENSHOT_DIR set, the headless screen is saved there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/screen/x11/x11_screen_backend.h"
#include "device/shell/shell.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_lcd.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/forms/form_fixture.h"
#include "tests/support/outside_tool.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/xvfb_server.h"

namespace skinner::testing {
namespace {

// Builds one form from the skin text and from pictures painted in memory, plays one input script
// on two screens and compares the resulting bytes. run_demo holds the script and reaches the input
// side only through the Driver's functions, so both runs share their steps and checks. A timer on
// a message-only window advances the script from inside the form's modal loop, and each later step
// waits for the effect of the one before. Skin positions, picture strips and tap points depend on
// each other by number, so a change to one has to be carried into the others.
const char* kDemoSkin = R"(skin Demo
resolution 240 320
form Demo
  point Size 240 268
  int StartPosition 4
  picture Background page 0 0 4 4 stretch
  template pnlDemo Auto.Panel
  control pnlDemo
    point Position 8 8
    point Size 224 112
    string FormTemplate DemoPanel
  end
  control sldVolume
    point Position 8 132
    point Size 224 20
    int TrackSize 12
    picture Background slider 0 0 2 2 10 10 12 12 stretch
    picture Progress slider 12 0 14 2 22 10 24 12 stretch
    picture Track slider 24 0 26 2 34 10 36 12 stretch
  end
  control chkLoud
    point Position 8 164
    point Size 104 24
    point BorderMin 32 0
    string HAlignment LEFT
    string Text "Quiet"
    string CheckedText "Loud"
    picture Normal check 0 0 24 0 26 24 28 24 stretch
    picture CheckedNormal check 28 0 52 0 54 24 56 24 stretch
    font Normal "9 1 0 0 Tahoma"
    color Normal 30 58 95
    font CheckedNormal "9 1 0 0 Tahoma"
    color CheckedNormal 30 110 50
  end
  control lcdClock
    point Position 128 168
    point Size 104 20
    string HAlignment RIGHT
    string Text "12:34"
    picture Symbol1 digits 0 0 10 18
    picture Symbol2 digits 10 0 20 18
    picture Symbol3 digits 20 0 30 18
    picture Symbol4 digits 30 0 40 18
    picture SymbolColon digits 40 0 46 18
  end
end
form DemoPanel
  point Size 224 112
  picture Background card 0 0 3 3 9 9 12 12 stretch
  template btnCount Auto.Button
  template frmCount Auto.Frame
  template picLogo Auto.Picture
  template frmValue Auto.Frame
  template btnTitle Auto.Button
  control btnCount
    point Position 10 10
    point Size 96 32
    string Text "Tap me"
    picture Normal button 0 0 3 3 9 9 12 12 stretch
    picture Pressed button 12 0 15 3 21 9 24 12 stretch
    font Normal "9 1 0 0 Tahoma"
    color Normal 255 255 255
  end
  control frmCount
    point Position 116 10
    point Size 98 32
    string HAlignment LEFT
    string Text "Taps: 0"
    font Normal "9 0 0 0 Tahoma"
    color Normal 30 58 95
  end
  control picLogo
    point Position 10 52
    point Size 96 50
    picture Picture logo 0 0 32 16 stretch
  end
  control btnTitle
    string Action CAPTION
    string Text "Controls"
  end
  control frmValue
    point Position 116 52
    point Size 98 50
    int Wrap 1
    string HAlignment LEFT
    string Text "Volume\\n0 %"
    font Normal "9 0 0 0 Tahoma"
    color Normal 30 58 95
  end
end
)";

// A pixel is border when it lies less than edge pixels from a side: with w = 12 and edge = 2 these
// are columns 0, 1, 10 and 11. The skin cuts the slider pictures at 2 and 10, so their stretched
// middle holds the fill colour alone.
device::PixelBuffer framed(int w, int h, device::Pixel border, device::Pixel fill, int edge = 1) {
    device::PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, (x < edge || y < edge || x >= w - edge || y >= h - edge) ? border : fill);
    return p;
}

// Overwrites columns left to left + from.width() - 1 from row 0 down. It does no clipping itself,
// so the target has to be large enough, and a later paste wins where two overlap.
void paste(device::PixelBuffer& to, const device::PixelBuffer& from, int left) {
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x)
            to.set(left + x, y, from.at(x, y));
}

// The archive names are the picture names of the skin text and of the list given to
// load_test_skin, with .bmp added. The three places have to agree.
void add_demo_pictures(testing_support::FakeSkinFiles& files) {
    using testing_support::bmp_of;
    files.archive[L"page.bmp"] = bmp_of(framed(4, 4, 0xF2F4F7, 0xF2F4F7));
    files.archive[L"card.bmp"] = bmp_of(framed(12, 12, 0x9AA8B8, 0xFFFFFF));
    device::PixelBuffer button(24, 12);
    // Normal takes columns 0 to 11 and Pressed 12 to 23, where the skin cuts them. The border of 2
    // stays within the 3 pixel margins of those cuts.
    paste(button, framed(12, 12, 0x1E3A5F, 0x3D7CC9, 2), 0);
    paste(button, framed(12, 12, 0x1E3A5F, 0x1F4F8A, 2), 12);
    files.archive[L"button.bmp"] = bmp_of(button);
    device::PixelBuffer slider(36, 12);
    // Background, Progress and Track, 12 columns each, start at 0, 12 and 24 as in the skin.
    paste(slider, framed(12, 12, 0x9AA8B8, 0xD5DCE5, 2), 0);
    paste(slider, framed(12, 12, 0x2E6AB0, 0x4A90D9, 2), 12);
    paste(slider, framed(12, 12, 0x1E3A5F, 0xF0F0F0, 2), 24);
    files.archive[L"slider.bmp"] = bmp_of(slider);
    // Each state: a 24-pixel box, then page colour that stretches under the caption.
    device::PixelBuffer check(56, 24);
    // The page colour goes down first and the boxes over it; in the other order it would wipe them
    // out. The checked state starts at column 28, the skin's cut for CheckedNormal.
    paste(check, framed(28, 24, 0xF2F4F7, 0xF2F4F7), 0);
    paste(check, framed(28, 24, 0xF2F4F7, 0xF2F4F7), 28);
    paste(check, framed(24, 24, 0x1E3A5F, 0xFFFFFF, 2), 0);
    paste(check, framed(24, 24, 0x1E6E32, 0x4CC26A, 2), 28);
    files.archive[L"check.bmp"] = bmp_of(check);
    device::PixelBuffer logo(32, 16);
    // Squares of 4 x 4 pixels alternate by the parity of square column plus square row: pixel (5,
    // 2) gives 1 + 0, odd, so it is orange.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            logo.set(x, y, ((x / 4 + y / 4) % 2) ? 0xE07020 : 0x2E6AB0);
    files.archive[L"logo.bmp"] = bmp_of(logo);
    // Five segment-style glyphs: the digits 1 to 4 as bars of a seven-segment face, and a colon.
    device::PixelBuffer digits(46, 18);
    // The dark ground comes first because bar only adds lit pixels. The 46 columns are four cells
    // of 10 and one of 6 for the colon.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 46; ++x)
            digits.set(x, y, 0x102030);
    // The end column and end row are exclusive, so b (rows 2 to 8) and c (rows 9 to 15) join into
    // one stroke without a gap.
    const auto bar = [&](int left, int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                digits.set(left + x, y, 0x60F080);
    };
    // Each letter lights one bar, and a letter outside a to g is passed over. Bars share one
    // colour, so overlaps and the order of the letters make no difference.
    const auto segments = [&](int left, const char* which) {
        for (const char* s = which; *s; ++s) {
            switch (*s) {
                case 'a':
                    bar(left, 2, 1, 8, 3);
                    break;
                case 'b':
                    bar(left, 7, 2, 9, 9);
                    break;
                case 'c':
                    bar(left, 7, 9, 9, 16);
                    break;
                case 'd':
                    bar(left, 2, 15, 8, 17);
                    break;
                case 'e':
                    bar(left, 1, 9, 3, 16);
                    break;
                case 'f':
                    bar(left, 1, 2, 3, 9);
                    break;
                case 'g':
                    bar(left, 2, 8, 8, 10);
                    break;
            }
        }
    };
    // The left edges 0, 10, 20 and 30 are the cuts of Symbol1 to Symbol4, which the clock's text
    // "12:34" needs.
    segments(0, "bc");
    segments(10, "abged");
    segments(20, "abgcd");
    segments(30, "fgbc");
    bar(40, 2, 5, 4, 7);
    bar(40, 2, 11, 4, 13);
    files.archive[L"digits.bmp"] = bmp_of(digits);
}

class DemoForm : public Form {
  public:
    // The slider, check box and LCD are members, built before the body runs. The panel and its
    // frames come from the skin's template lines, so they are looked up by id. The casts take the
    // ids and template kinds on trust: renaming or retyping one in the skin needs the same change
    // here.
    explicit DemoForm(Properties* p)
        : Form(nullptr, p, L"Demo"),
          slider(this, L"sldVolume"),
          loud(this, L"chkLoud"),
          clock(this, L"lcdClock") {
        auto* panel = static_cast<ControlPanel*>(find_control(L"pnlDemo"));
        count_frame = static_cast<ControlFrame*>(panel->inner().find_control(L"frmCount"));
        value_frame = static_cast<ControlFrame*>(panel->inner().find_control(L"frmValue"));
    }
    // Clicks on the panel's button arrive here as well, so the id decides what counts. The counter
    // rises before the text is made, and the first tap shows "Taps: 1".
    void on_click(Control* source, const ButtonEvent&) override {
        if (source->get_id() == L"btnCount") {
            count_frame->set_text(L"Taps: " + std::to_wstring(++taps));
        }
    }
    // Sets the slider to the reported value and shows it as a rounded percentage: 0.75 becomes
    // 75.5 and is cut to 75. This literal holds one backslash before the n, while the raw skin
    // text holds two.
    void on_value_changed(Control*, double value) override {
        slider.set_position(value);
        value_frame->set_text(L"Volume\\n" + std::to_wstring(static_cast<int>(value * 100 + 0.5)) + L" %");
    }

    ControlProgress slider;
    ControlCheckBox loud;
    ControlLCD clock;
    // Both frames sit in the panel's inner form; these pointers only refer to them and nothing
    // here deletes them.
    ControlFrame* count_frame = nullptr;
    ControlFrame* value_frame = nullptr;
    int taps = 0;
};

// What differs between the two runs. Points are screen pixels. The first three have no default and
// must be set, since the script calls each of them.
struct Driver {
    std::function<void(device::Point)> tap;
    std::function<void(device::Point, device::Point)> drag;
    std::function<void()> close_box;
    // Runs at the end of run_demo while the form is still shown; the empty default lets a run
    // leave it out.
    std::function<void()> after_all = [] {};
};

// Screen points: the form's client area starts 26 pixels down, below the title strip.
constexpr device::Point kButton{8 + 10 + 40, 26 + 8 + 10 + 16};
// Column 14 is the middle of the 12 pixel track at position 0, and 142 is the middle of the
// slider's height, 132 + 20 / 2.
constexpr device::Point kSliderStart{8 + 6, 26 + 142};
// The track can travel 224 - 12 = 212 pixels, so moving 159 to the right ends at 0.75.
constexpr device::Point kSliderEnd{8 + 6 + 159, 26 + 142};
// Column 20 is the middle of the 24 pixel box, left of the caption.
constexpr device::Point kCheckBox{8 + 12, 26 + 178};

// Plays the script and checks the form's final state. The screen belongs to the caller and has to
// outlive the call, because the shell and the form on it are torn down on return.
void run_demo(device::Screen& screen, const Driver& driver) {
    device::Shell shell(screen);
    testing_support::FakeSkinFiles files;
    add_demo_pictures(files);
    // Stands before the form because the skin's templates name Auto kinds. Being declared earlier,
    // it is also destroyed after the form.
    AutoControlsInstalled auto_controls;
    Properties properties(load_test_skin(kDemoSkin, {240, 320}, {240, 268},
                                         {"page", "card", "button", "slider", "check", "logo", "digits"}));
    DemoForm form(&properties);
    int step = 0;
    device::register_class({"DemoScript", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "DemoScript";
    // The script gets a window of its own, so its timer messages stay apart from those of the form
    // under test.
    params.message_only = true;
    const device::WindowId ticker = device::create_window(params);
    // The limit covers the whole script, not each step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The procedure holds references to locals of this function, so the window is destroyed before
    // they go out of scope.
    device::set_window_proc(
        ticker, [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
            if (m != device::WM_TIMER) {
                return device::default_window_proc(w, m, wp, lp);
            }
            // Once late, a step goes on without its condition. The script then still reaches the
            // close, and the checks after do_modal report what is missing instead of the test
            // hanging.
            const bool late = std::chrono::steady_clock::now() > deadline;
            switch (step) {
                case 0:
                    driver.tap(kButton);
                    ++step;
                    break;
                case 1:
                    if (form.taps == 1 || late) {
                        driver.drag(kSliderStart, kSliderEnd);
                        ++step;
                    }
                    break;
                case 2:
                    // Halfway through the drag the pen is at column 93, which is 79 / 212 or about
                    // 0.37, so 0.7 is passed only near the end. Waiting for the drag to end as
                    // well keeps the next tap from arriving while the pen is down.
                    if ((form.slider.get_position_value() > 0.7 && !form.slider.is_dragging()) || late) {
                        driver.tap(kCheckBox);
                        ++step;
                    }
                    break;
                case 3:
                    if (form.loud.is_checked() || late) {
                        // Moves on before closing, so a further timer tick falls into the default
                        // case and does not close a second time.
                        ++step;
                        driver.close_box();
                    }
                    break;
                default:
                    break;
            }
            return device::LResult{0};
        });
    // Each tick of 20 milliseconds does at most one step; a tick whose condition is not met yet
    // changes nothing.
    device::set_timer(ticker, 1, 20);
    // Blocks until the script closes the form; the timer ticks are handled in this loop.
    form.do_modal();
    device::destroy_window(ticker);
    EXPECT_EQ(form.taps, 1);
    EXPECT_NEAR(form.slider.get_position_value(), 159.0 / 212.0, 1e-9);  // the pen's last point
    EXPECT_TRUE(form.loud.is_checked());
    EXPECT_EQ(form.loud.get_caption(), L"Loud");
    form.show(true);  // the final picture: the form after its input, shown again
    shell.refresh();
    // Comes after the refresh, so that a capture made here sees the final picture.
    driver.after_all();
}

// Packs the pixels row by row from the top as red, green and blue bytes, the layout of
// ImageMagick's raw rgb output at depth 8. A pixel 0x1E3A5F gives 1E 3A 5F, and a 240 x 320 frame
// 230400 bytes.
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

TEST(ControlsDemo, XdotoolOnXvfbShowsWhatTheHeadlessRunShows) {
    testing_support::TestHome home;
    std::string headless;
    {
        device::Screen screen(std::make_unique<device::MemoryScreenBackend>(device::Size{240, 320}));
        Driver driver;
        driver.tap = [](device::Point p) { device::MemoryScreenBackend::tap(p); };
        driver.drag = [](device::Point from, device::Point to) {
            device::MemoryScreenBackend::pen_down(from);
            // The drag passes through the midpoint, (14 + 173) / 2 = 93, in both runs, so the
            // slider is led along the same path.
            device::MemoryScreenBackend::pen_move({(from.x + to.x) / 2, to.y});
            device::MemoryScreenBackend::pen_move(to);
            device::MemoryScreenBackend::pen_up(to);
        };
        driver.close_box = [] {
            // The close is posted, so it is handled after the timer procedure has returned.
            device::post_message(device::get_foreground_window(), device::WM_CLOSE, 0, 0);
        };
        run_demo(screen, driver);
        // run_demo has returned, so this reads the frame the screen still holds after the form is
        // gone.
        headless = frame_rgb(screen.frame());
        if (const char* shots = std::getenv("TLX_SCREENSHOT_DIR")) {
            device::save_surface_png(screen.frame(), std::string(shots) + "/controls_demo.png");
        }
    }
    // The tools are asked for only now, so the headless checks run on a machine without them too.
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    TLX_REQUIRE_TOOL("import");
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    // The id is taken before the backend is moved into the screen; afterwards this pointer is
    // empty.
    const std::string window = std::to_string(backend->window());
    std::string shown;
    {
        device::Screen screen(std::move(backend));
        const std::string display = server.display();
        Driver driver;
        driver.tap = [](device::Point p) {
            // Without a window argument xdotool takes the point as a position on the whole
            // display, so the form's screen has to start at the display's top left corner.
            testing_support::run_tool(
                {"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}, {});
        };
        driver.drag = [](device::Point from, device::Point to) {
            // One xdotool call carries press, moves and release, so the button is not left down
            // between two processes.
            testing_support::run_tool(
                {"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
                 "mousemove", std::to_string((from.x + to.x) / 2), std::to_string(to.y), "mousemove",
                 std::to_string(to.x), std::to_string(to.y), "mouseup", "1"},
                {});
        };
        driver.close_box = [] {
            device::post_message(device::get_foreground_window(), device::WM_CLOSE, 0, 0);
        };
        // xdotool finds its server through this variable, while import is given the display by
        // argument.
        setenv("DISPLAY", server.display().c_str(), 1);
        driver.after_all = [&] {
            shown = testing_support::run_tool(
                        {"import", "-display", display, "-window", window, "-depth", "8", "rgb:-"})
                        .output;
        };
        run_demo(screen, driver);
        unsetenv("DISPLAY");
    }
    // Has to stop the test on a mismatch, because the loop indexes both strings by the length of
    // one. A capture that printed nothing ends here too.
    ASSERT_EQ(shown.size(), headless.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        differing += shown[i] != headless[i];
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace skinner::testing
