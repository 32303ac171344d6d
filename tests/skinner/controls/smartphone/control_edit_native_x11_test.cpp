// The Smartphone edit on a real X server (Xvfb, started here on a free display): text typed with
// xdotool, "é" and a CJK character included, goes through the X input method into the native edit window
// and from there into the skinned edit; Shift+Home and Ctrl+C in the window put the selection on the
// desktop's clipboard, where xclip reads it; text another program put there pastes in with Ctrl+V,
// without its tab. Skips without Xvfb, xdotool or xclip.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "device/screen/screen.h"
#include "device/screen/x11/x11_screen_backend.h"
#include "device/shell/shell.h"
#include "device/widgets/edit_window.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/controls/control_edit.h"
#include "skinner/forms/form.h"
#include "skinner/forms/platform.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/outside_tool.h"
#include "tests/support/timed_steps.h"
#include "tests/support/xvfb_server.h"

namespace {

using namespace skinner;

const char* kSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 260
  int StartPosition 4
  control edName
    point Position 10 10
    point Size 200 24
  end
end
)";

class EditForm : public Form {
  public:
    explicit EditForm(Properties* p) : Form(nullptr, p, L"Main"), edit(this, L"edName") {}
    ControlEdit edit;
};

std::string xclip_output() {
    return testing_support::run_tool({"xclip", "-selection", "clipboard", "-o"}).output;
}

TEST(NativeEditOnX11, TypedTextAndTheDesktopClipboardGoThroughTheNativeWindow) {
    ASSERT_TRUE(set_platform_for_tests(true, false) || is_smartphone());
    TLX_REQUIRE_TOOL("Xvfb");
    TLX_REQUIRE_TOOL("xdotool");
    TLX_REQUIRE_TOOL("xclip");
    testing_support::TestHome home;
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    const std::string window = std::to_string(backend->window());
    std::wstring typed;
    std::wstring in_window;
    std::string copied;
    std::wstring pasted;
    {
        device::Screen screen(std::move(backend));
        device::Shell shell(screen);
        Properties properties(skinner::testing::load_test_skin(kSkin, {240, 320}));
        EditForm form(&properties);
        form.edit.set_focus();
        device::WindowId native;
        for (device::WindowId child : device::get_children(form.get_window())) {
            if (device::get_class_name(child) == device::kEditClass) {
                native = child;
            }
        }
        ASSERT_TRUE(native) << "the edit has its native window";

        std::vector<std::function<bool()>> steps = {
            [&] { return device::get_focus() == native; },
            [&] {
                testing_support::run_tool({"xdotool", "mousemove", "--window", window, "100", "100"});
                testing_support::run_tool({"xdotool", "type", "--delay", "30", "a\u00e9\u4e2d"});
                return true;
            },
            [&] { return form.edit.get_text() == L"a\u00e9\u4e2d"; },
            [&] {
                typed = form.edit.get_text();
                in_window = device::get_window_text(native);
                testing_support::run_tool({"xdotool", "key", "shift+Home", "ctrl+c"});
                return true;
            },
            [&] {
                copied = xclip_output();
                return copied == "a\u00e9\u4e2d";
            },
            [&] {
                // xclip stays behind to serve the text; its output goes nowhere so this call returns.
                testing_support::run_tool(
                    {"sh", "-c", "printf ' pasted\\t!' | xclip -selection clipboard -i >/dev/null 2>&1"});
                testing_support::run_tool({"xdotool", "key", "End", "ctrl+v"});
                return true;
            },
            [&] { return form.edit.get_text().size() > 3; },
        };
        testing_support::TimedSteps run(std::move(steps), std::chrono::seconds(20), [&] {
            pasted = form.edit.get_text();
            device::post_message(form.get_window(), device::WM_CLOSE, 0, 0);
        });
        form.do_modal();
    }
    EXPECT_EQ(typed, L"a\u00e9\u4e2d");
    EXPECT_EQ(in_window, L"a\u00e9\u4e2d");
    EXPECT_EQ(copied, "a\u00e9\u4e2d");
    EXPECT_EQ(pasted, L"a\u00e9\u4e2d pasted!");  // the tab is dropped
    unsetenv("DISPLAY");
}

}  // namespace
