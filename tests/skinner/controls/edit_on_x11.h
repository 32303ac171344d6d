#pragma once
// One edit on a real X server (Xvfb, started here on a free display), driven by xdotool: "aé中" typed
// (through the X input method), Shift+Home and Ctrl+C (xclip then reads the desktop's clipboard), and
// " pasted<tab>!" put there by another program pasted in with End and Ctrl+V. The skinned edit and the
// Smartphone's native edit window run the same script; each test checks what it saw.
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
#include "skinner/controls/control_edit.h"
#include "skinner/forms/form.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/outside_tool.h"
#include "tests/support/timed_steps.h"
#include "tests/support/xvfb_server.h"

namespace skinner::testing {

inline const char* kEditOnX11Skin = R"(skin Test
resolution 240 320
form Main
  point Size 240 260
  int StartPosition 4
  control edName
    point Position 10 10
    point Size 200 24
    font Normal "9 0 0 0 Tlx Test Boxes"
  end
end
)";

class EditOnX11Form : public Form {
  public:
    explicit EditOnX11Form(Properties* p) : Form(nullptr, p, L"Main"), edit(this, L"edName") {}
    ControlEdit edit;
};

struct EditOnX11Run {
    std::wstring typed;      // the edit's text after typing
    std::wstring in_window;  // the text of the window that has the keyboard then
    std::string copied;      // what xclip read after Ctrl+C
    std::wstring pasted;     // the edit's text at the end
};

// Fails (and returns) when Xvfb does not start or lets nobody in; the caller skips without the tools.
inline void run_edit_on_x11(EditOnX11Run& run) {
    testing_support::TestHome home;
    testing_support::XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server.display().c_str(), 1);
    auto backend = device::X11ScreenBackend::open({240, 320}, server.display());
    ASSERT_TRUE(backend) << "no connection to " << server.display();
    const std::string window = std::to_string(backend->window());
    {
        device::Screen screen(std::move(backend));
        device::Shell shell(screen);
        Properties properties(load_test_skin(kEditOnX11Skin, {240, 320}));
        EditOnX11Form form(&properties);
        form.edit.set_focus();
        const auto xclip_output = [] {
            return testing_support::run_tool({"xclip", "-selection", "clipboard", "-o"}).output;
        };
        std::vector<std::function<bool()>> steps = {
            [&] {
                testing_support::run_tool({"xdotool", "mousemove", "--window", window, "100", "100"});
                testing_support::run_tool({"xdotool", "type", "--delay", "30", "a\u00e9\u4e2d"});
                return true;
            },
            [&] { return form.edit.get_text() == L"a\u00e9\u4e2d"; },
            [&] {
                run.typed = form.edit.get_text();
                run.in_window = device::get_window_text(device::get_focus());
                testing_support::run_tool({"xdotool", "key", "shift+Home", "ctrl+c"});
                return true;
            },
            [&] {
                run.copied = xclip_output();
                return run.copied == "a\u00e9\u4e2d";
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
        testing_support::TimedSteps steps_run(std::move(steps), std::chrono::seconds(20), [&] {
            run.pasted = form.edit.get_text();
            device::post_message(form.get_window(), device::WM_CLOSE, 0, 0);
        });
        form.do_modal();
    }
    unsetenv("DISPLAY");
}

}  // namespace skinner::testing
