#pragma once
// The explorer's question, message and progress forms on a headless 480 x 640 screen, built from the
// default dialog skin and the English language file as the build staged them, with a script of taps that
// runs inside whatever loop is running. When TLX_SCREENSHOT_DIR is set, `shoot` saves the screen there.
#include <gtest/gtest.h>

#include <chrono>
#include <concepts>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "device/base/clock.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/controls/auto_controls.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "tests/foundation/test_home.h"

namespace explorer_testing {

class ExplorerForms : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_real();
        auto backend = std::make_unique<device::MemoryScreenBackend>(device::Size{480, 640});
        m_screen = std::make_unique<device::Screen>(std::move(backend));
        m_shell = std::make_unique<device::Shell>(*m_screen);
        const std::string skin = std::string(TLX_BINARY_DIR) + "/skins/settings/settings.skin";
        m_properties =
            std::make_unique<skinner::Properties>(device::decode_ansi(skin), skinner::ScreenSize{480, 640});
        ASSERT_TRUE(m_properties->check_version(L"TamberlivoxenSettings_500", {480, 640})) << skin;
        ASSERT_TRUE(m_properties->set_language(
            device::decode_ansi(std::string(TLX_SOURCE_DIR) + "/data/English.lng")));
        device::register_class({"ExplorerScript", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "ExplorerScript";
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
        device::Clock::use_real();
        device::destroy_window(m_script_window);
        m_properties.reset();
        m_shell.reset();
        m_screen.reset();
        device::Message msg;
        while (device::peek_message(msg, device::kNoWindow, 0, 0, device::PeekMode::Remove)) {
        }
    }

    // One step of a script: it runs at the first idle moment of the running loop at which `ready` holds.
    // A step given only its action waits for a modal form to be up: the timer ticks in any loop (a
    // progress form pumps one while it works), so a step that answers a question must not run before
    // that question's loop is up.
    struct Step {
        template <typename Run>
        requires std::invocable<Run&> Step(Run run) : run(std::move(run)) {}
        Step(std::function<bool()> ready, std::function<void()> run)
            : ready(std::move(ready)), run(std::move(run)) {}
        std::function<bool()> ready;  // empty: a modal form is up
        std::function<void()> run;
    };
    // A step that waits until cond holds, then runs then.
    static Step wait_until(std::function<bool()> cond, std::function<void()> then) {
        return Step(std::move(cond), std::move(then));
    }

    // Steps run in order, each once it is ready; one that is not ready within 20 s fails the test and
    // closes the modal form, so that the loop under test returns.
    void script(std::vector<Step> steps) {
        for (auto& s : steps) {
            m_steps.push_back(std::move(s));
        }
        m_front_since = std::chrono::steady_clock::now();
        device::set_timer(m_script_window, 1, 5);
    }
    void run_step() {
        if (m_steps.empty()) {
            device::kill_timer(m_script_window, 1);
            return;
        }
        Step& front = m_steps.front();
        skinner::Form* modal = skinner::Form::get_modal_form();
        const bool ready = front.ready ? front.ready() : is_modal_form_up(modal);
        if (!ready) {
            if (std::chrono::steady_clock::now() - m_front_since > std::chrono::seconds(20)) {
                ADD_FAILURE() << "a script step timed out waiting for its moment";
                m_steps.clear();
                if (modal != nullptr) {
                    modal->close();
                }
            }
            return;
        }
        auto run = std::move(front.run);
        m_steps.pop_front();
        m_front_since = std::chrono::steady_clock::now();
        run();
    }
    static bool is_modal_form_up(skinner::Form* modal) {
        return modal != nullptr && device::is_window_visible(modal->get_window());
    }
    bool script_done() const { return m_steps.empty(); }

    // A tap on the middle of a control of a form.
    static void tap(skinner::Form& form, const std::wstring& control) {
        skinner::Control* c = form.find_control(control);
        ASSERT_NE(c, nullptr) << device::encode_ansi(control);
        const skinner::Point p{c->get_position().x + c->get_size().x / 2,
                               c->get_position().y + c->get_size().y / 2};
        device::MemoryScreenBackend::tap(device::client_to_screen(form.get_window(), {p.x, p.y}));
    }
    static std::wstring frame_text(skinner::Form& form, const std::wstring& control) {
        auto* frame = dynamic_cast<skinner::ControlFrame*>(form.find_control(control));
        return frame != nullptr ? frame->get_text() : L"<no frame " + control + L">";
    }
    void shoot(const std::string& name) {
        if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
            m_shell->refresh();
            device::save_surface_png(m_screen->frame(), std::string(dir) + "/" + name + ".png");
        }
    }

    testing_support::TestHome m_home;
    skinner::AutoControlsInstalled m_auto_controls;
    std::unique_ptr<device::Screen> m_screen;
    std::unique_ptr<device::Shell> m_shell;
    std::unique_ptr<skinner::Properties> m_properties;
    device::WindowId m_script_window;
    std::deque<Step> m_steps;
    std::chrono::steady_clock::time_point m_front_since;
};

}  // namespace explorer_testing
