#pragma once
// One-shot timers of the UI thread, run by the active-object scheduler (c_active_scheduler.h): any number
// of them share one window timer. `start` (seconds) arms or re-arms the timer; when its time has come
// the listener's `on_timer` is called from whatever message loop runs; `stop` cancels it without a call.
// UI thread only.
#include <cstdint>
#include <memory>

#include "foundation/c_active.h"

namespace liba {

class Timer;

// The active object behind a timer: its completion is the expiry.
class TimerImpl : public CActive {
  public:
    explicit TimerImpl(Timer& owner) : m_owner(owner) {}
    // The due time on the platform's 32-bit millisecond tick (0 until started).
    uint32_t due_tick() const { return m_due; }
    void set_due_tick(uint32_t due) { m_due = due; }

  protected:
    void run() override;
    void DoCancel() override;

  private:
    Timer& m_owner;
    uint32_t m_due = 0;
};

class Timer {
  public:
    class Listener {
      public:
        virtual void on_timer(Timer& timer) = 0;
        virtual ~Listener() = default;
    };
    using Impl = TimerImpl;

    // The listener is not owned and must outlive the timer.
    explicit Timer(Listener& listener);
    virtual ~Timer();  // stops first
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Fires once after `seconds` (truncated to whole milliseconds; negative counts as 0, and at most
    // about 24.8 days, the reach of the wrapping tick). Starting a running timer restarts it.
    void start(double seconds);
    void stop();
    bool is_active() const;

  private:
    friend class TimerImpl;
    std::unique_ptr<TimerImpl> m_impl;
    Listener& m_listener;
};

}  // namespace liba
