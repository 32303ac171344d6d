// The wheel on a real X server (Xvfb, started here): xdotool's wheel buttons over a grid scroll it by
// three rows a notch, through the device layer's wheel message. Skips without Xvfb or xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "device/screen/screen.h"
#include "device/screen/x11/x11_screen_backend.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/grid_selection_strategies.h"
#include "skinner/forms/form.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/outside_tool.h"
#include "tests/support/timed_steps.h"
#include "tests/support/xvfb_server.h"

namespace {

using namespace skinner;

// The grid shows 200 / 20 = 10 rows of its 100, so the first row can go up to 90 and the few
// notches sent here never meet the lower end.
const char* kSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control grid
    point Position 0 0
    point Size 240 200
    int ItemHeight 20
  end
end
)";

class WheelGrid : public ControlGrid, public GridSelectionStrategySingleRow {
  public:
    using ControlGrid::ControlGrid;
    int get_row_count() override { return 100; }
    int get_column_count() override { return 1; }
    void paint_cell(int, int, Canvas&, Point, Point, bool, bool) override {}
};

class GridForm : public Form {
  public:
    // The grid is built on the finished Form base and refreshed in the constructor, so its scroll
    // range is set before the modal loop starts.
    explicit GridForm(Properties* p) : Form(nullptr, p, L"Main"), grid(this, L"grid") { grid.refresh(); }
    WheelGrid grid;
};

TEST(GridOnX11, WheelButtonsScrollTheGridUnderThePointer) {
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    testing_support::TestHome home;
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    // xdotool is a separate program and finds the server through this variable. It belongs to the
    // whole process, so it is removed again at the end.
    setenv("DISPLAY", server.display().c_str(), 1);
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    // Read now, because the backend is moved into the screen below and the pointer is empty
    // afterwards.
    const std::string window = std::to_string(backend->window());
    std::vector<int> seen;
    {
        // The block ends the form, the shell and the screen, in that order, while the X server is
        // still running.
        device::Screen screen(std::move(backend));
        device::Shell shell(screen);
        Properties properties(skinner::testing::load_test_skin(kSkin, {240, 320}));
        GridForm form(&properties);
        // Steps that act return true at once; the two that compare the row hold back what follows
        // until the wheel messages have been handled.
        std::vector<std::function<bool()>> steps = {
            [&] {
                testing_support::run_tool({"xdotool", "mousemove", "--window", window, "100", "100"});
                // X reports the wheel as buttons: 5 is down, 4 is up. Two clicks of 5 give 2 * 3 =
                // 6, and one of 4 goes back to 3.
                testing_support::run_tool({"xdotool", "click", "--repeat", "2", "--delay", "50", "5"});
                return true;
            },
            [&] { return form.grid.get_first_visible_row() == 6; },
            [&] {
                seen.push_back(form.grid.get_first_visible_row());
                testing_support::run_tool({"xdotool", "click", "4"});
                return true;
            },
            [&] { return form.grid.get_first_visible_row() == 3; },
        };
        // Set up before do_modal, which blocks; the last callback notes the final row and posts
        // the close message that lets do_modal return.
        testing_support::TimedSteps run(std::move(steps), std::chrono::seconds(20), [&] {
            seen.push_back(form.grid.get_first_visible_row());
            device::post_message(form.get_window(), device::WM_CLOSE, 0, 0);
        });
        form.do_modal();
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 3})) << "two notches towards the user, then one away";
    unsetenv("DISPLAY");
}

}  // namespace
