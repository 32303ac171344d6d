#pragma once
// Forms on a headless device screen: a 240 x 320 memory screen with the shell, a skin built from
// source, controls of the tests' own, and a script of steps that runs inside whatever loop is running.
//
// Each step runs from a 5 ms timer of a helper window; timers come only when nothing else is queued, so
// a step sees the input of the steps before it fully handled (and painted) by the loops.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/base/clock.h"
#include "device/gdi/colour.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/container.h"
#include "skinner/forms/control.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tests/foundation/test_home.h"
#include "tests/skinner/skin/skin_test_helpers.h"

namespace skinner::testing {

inline const char* kFormSkin = R"(skin Test
resolution 240 320
form Main
  point Size 240 268
  int StartPosition 4
  control swA
    point Position 10 10
    point Size 60 30
  end
  control swB
    point Position 100 10
    point Size 60 30
    int TabOrder 1
  end
  control swHold
    point Position 10 100
    point Size 60 30
    int Gestures 1
  end
end
form Dialog
  point Size 200 100
  int StartPosition 1
  control swOk
    point Position 10 10
    point Size 80 40
  end
end
form Drop
  point Size 100 80
  int StartPosition 6
  control swItem
    point Position 0 0
    point Size 100 80
  end
end
)";

// A control that paints itself in one colour and keeps what reached it.
class Swatch : public Control {
  public:
    Swatch(Container* container, const std::wstring& id, device::Colour colour, int kind = 0)
        : Control(container, id, kind), m_colour(colour) {}

    void paint(Canvas& canvas, Point origin, Point size) override {
        canvas.fill_rect(get_position(), get_size(), m_colour);
        Control::paint(canvas, origin, size);
    }
    void on_left_down(Point, bool) override { ++downs; }
    void on_left_up(Point p, bool) override {
        ++taps;
        if (hit_test(p)) {
            on_click(this, ButtonEvent{0, p});
        }
    }
    void on_right_down(Point, bool) override { ++right_downs; }
    void on_right_up(Point, bool) override { ++right_ups; }
    bool on_text(const std::wstring& t) override {
        text += t;
        return takes_text;
    }
    bool on_key_down(Key key) override {
        keys.push_back(key);
        return false;
    }

    device::Colour m_colour;
    int downs = 0;
    int taps = 0;
    int right_downs = 0;
    int right_ups = 0;
    std::wstring text;
    bool takes_text = true;
    std::vector<Key> keys;
};

// Records the notifications that reach a form's owner.
class Recorder : public NullListener {
  public:
    void on_click(Control* source, const ButtonEvent&) override {
        clicks.push_back(source->get_id());
        if (on_click_do) {
            on_click_do(source);
        }
    }
    void on_command(const std::wstring& command) override { commands.push_back(command); }
    std::vector<std::wstring> clicks;
    std::vector<std::wstring> commands;
    std::function<void(Control*)> on_click_do;
};

class FormFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_real();
        auto backend = std::make_unique<device::MemoryScreenBackend>(device::Size{240, 320});
        m_backend = backend.get();
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        m_properties = std::make_unique<Properties>(load_test_skin(kFormSkin, {240, 320}));
        // One class for every test; each test's window gets a procedure that knows its fixture.
        device::register_class({"FormScript", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "FormScript";
        params.message_only = true;
        m_script_window = device::create_window(params);
        device::set_window_proc(
            m_script_window,
            [this](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) -> device::LResult {
                if (m == device::WM_TIMER) {
                    run_step();
                    return 0;
                }
                return device::default_window_proc(w, m, wp, lp);
            });
    }

    void TearDown() override {
        device::destroy_window(m_script_window);
        m_properties.reset();
        m_shell.reset();
        m_screen.reset();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        }
    }

    // Steps run one per idle moment of the running loop, in order.
    void script(std::vector<std::function<void()>> steps) {
        for (auto& s : steps) {
            m_steps.push_back(std::move(s));
        }
        device::set_timer(m_script_window, 1, 5);
    }
    void run_step() {
        if (m_steps.empty()) {
            device::kill_timer(m_script_window, 1);
            return;
        }
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
    bool script_done() const { return m_steps.empty(); }

    // A screen point of a form's client point.
    static device::Point on_screen(Form& form, Point p) {
        return device::client_to_screen(form.get_window(), {p.x, p.y});
    }
    static void tap(device::Point p) { device::MemoryScreenBackend::tap(p); }
    device::Colour shown(device::Point p) const {
        return device::colour_from_pixel(m_backend->pixel(p.x, p.y));
    }

    testing_support::TestHome m_home;  // its own registry store ("Flicker") and log folder
    device::MemoryScreenBackend* m_backend = nullptr;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<Properties> m_properties;
    device::WindowId m_script_window;
    std::deque<std::function<void()>> m_steps;
};

}  // namespace skinner::testing
