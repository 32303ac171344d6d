#pragma once
// Steps of a test that drives a running loop from outside (xdotool on an X server): each step runs from a
// 50 ms timer of a message-only window, inside whatever loop runs, again and again until it answers true
// (it has done its part, or sees the effect it waits for), then the next one. When the last has answered
// true, or the time is up, `finished` runs once (it typically closes the form, which ends the loop).
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "device/window/message_queue.h"
#include "device/window/window.h"

namespace testing_support {

class TimedSteps {
  public:
    TimedSteps(std::vector<std::function<bool()>> steps, std::chrono::seconds limit,
               std::function<void()> finished)
        : m_steps(std::move(steps)),
          m_deadline(std::chrono::steady_clock::now() + limit),
          m_finished(std::move(finished)) {
        if (!device::is_class_registered("TimedSteps")) {
            device::register_class({"TimedSteps", device::default_window_proc, 0});
        }
        device::CreateParams params;
        params.class_name = "TimedSteps";
        params.message_only = true;
        m_ticker = device::create_window(params);
        device::set_window_proc(
            m_ticker,
            [this](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) -> device::LResult {
                if (m != device::WM_TIMER) {
                    return device::default_window_proc(w, m, wp, lp);
                }
                tick();
                return 0;
            });
        device::set_timer(m_ticker, 1, 50);
    }
    ~TimedSteps() { device::destroy_window(m_ticker); }
    TimedSteps(const TimedSteps&) = delete;
    TimedSteps& operator=(const TimedSteps&) = delete;

    // How many steps answered true before the end.
    size_t done() const { return m_done; }

  private:
    void tick() {
        if (m_over) {
            return;
        }
        const bool late = std::chrono::steady_clock::now() > m_deadline;
        if (m_done < m_steps.size() && m_steps[m_done]()) {
            ++m_done;
        }
        if (m_done == m_steps.size() || late) {
            m_over = true;
            device::kill_timer(m_ticker, 1);
            m_finished();
        }
    }

    std::vector<std::function<bool()>> m_steps;
    std::chrono::steady_clock::time_point m_deadline;
    std::function<void()> m_finished;
    device::WindowId m_ticker;
    size_t m_done = 0;
    bool m_over = false;
};

}  // namespace testing_support
