#pragma once
// Steps that act inside whatever modal loop runs: each comes from a 5 ms timer of a helper window and
// runs again on the next tick until it answers true, so a step can wait for a form to open or finish.
// A script that has not ended after `limit` closes the modal form (the test then fails, never hangs).
#include <chrono>
#include <deque>
#include <functional>
#include <utility>

#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "skinner/forms/form.h"

namespace app_testing {

// A hidden helper window whose 5 ms timer calls `on_tick` from whatever message loop runs.
class TickingWindow {
  public:
    explicit TickingWindow(std::function<void()> on_tick) : m_on_tick(std::move(on_tick)) {
        device::register_class({"TickingWindow", device::default_window_proc, 0});
        device::CreateParams params;
        params.class_name = "TickingWindow";
        params.message_only = true;
        m_window = device::create_window(params);
        device::set_window_proc(m_window,
                                [this](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
                                    if (m != device::WM_TIMER) {
                                        return device::default_window_proc(w, m, wp, lp);
                                    }
                                    m_on_tick();
                                    return device::LResult{0};
                                });
        device::set_timer(m_window, 1, 5);
    }
    ~TickingWindow() { device::destroy_window(m_window); }
    TickingWindow(const TickingWindow&) = delete;
    TickingWindow& operator=(const TickingWindow&) = delete;

  private:
    std::function<void()> m_on_tick;
    device::WindowId m_window = device::kNoWindow;
};

class DialogScript {
  public:
    explicit DialogScript(std::chrono::seconds limit = std::chrono::seconds(60))
        : m_deadline(std::chrono::steady_clock::now() + limit), m_ticks([this] { step(); }) {}
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    DialogScript& then(std::function<bool()> step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    bool done() const { return m_steps.empty(); }
    bool timed_out() const { return m_timed_out; }

  private:
    void step() {
        if (m_running || m_steps.empty()) {
            return;  // a step's own nested loop does not run the next one
        }
        if (std::chrono::steady_clock::now() > m_deadline) {
            m_timed_out = true;
            m_steps.clear();
            if (skinner::Form* modal = skinner::Form::get_modal_form()) {
                modal->close();
            }
            return;
        }
        m_running = true;
        const bool finished = m_steps.front()();
        m_running = false;
        if (finished && !m_steps.empty()) {
            m_steps.pop_front();
        }
    }

    std::chrono::steady_clock::time_point m_deadline;
    TickingWindow m_ticks;
    std::deque<std::function<bool()>> m_steps;
    bool m_running = false;
    bool m_timed_out = false;
};

// The form running modally now, when it is of type F.
template <typename F>
F* modal_form() {
    return dynamic_cast<F*>(skinner::Form::get_modal_form());
}

}  // namespace app_testing
