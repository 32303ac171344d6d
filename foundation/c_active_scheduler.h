#pragma once
// The one active-object scheduler of the process. It owns a hidden, message-only window on the UI thread:
//  - a completion is WM_USER+5 posted to that window (wParam = the CActive), so whichever message loop
//    the UI thread runs (the main loop, a modal form's, a drop-down's) completes requests;
//  - all `liba::Timer` timers share window timer 1, always set to the nearest due time; when it fires,
//    the due timers are completed.
// Made by the application object on the UI thread, before any active object is used, and destroyed after
// the last one is idle. Everything but `notify` runs on the UI thread; the lists are not locked.
#include <cstdint>
#include <deque>
#include <vector>

#include "device/window/window.h"
#include "foundation/c_active.h"

namespace liba {
class TimerImpl;
}

class CActiveScheduler {
  public:
    CActiveScheduler();
    virtual ~CActiveScheduler();
    CActiveScheduler(const CActiveScheduler&) = delete;
    CActiveScheduler& operator=(const CActiveScheduler&) = delete;

    // The process's scheduler; the fatal-error reporter ends a process that has none.
    static CActiveScheduler& scheduler();

    void set_active(CActive& object);
    // Posts the object's completion unless one is already in flight. Any thread.
    bool notify(CActive& object);
    // The hidden window's answer to a completion: clears the object's mark, then calls its `run`.
    void process_actives(CActive& object);
    // Makes the object complete at once and waits for that completion in a loop of its own that takes
    // only completions; others that arrive meanwhile are run afterwards, in arrival order.
    void cancel(CActive& object);

    device::WindowId window() const { return m_window; }

    // For the timers: the list of started timers, and setting window timer 1 to the nearest due time.
    void add_timer(liba::TimerImpl& timer);
    void remove_timer(liba::TimerImpl& timer);
    void rearm();
    // How often window timer 1 has been set, for tests that count platform timers.
    int platform_timer_sets() const { return m_timer_sets; }

    static constexpr uint32_t kCompletionMessage = device::WM_USER + 5;
    static constexpr uintptr_t kTimerId = 1;
    // Never wait longer than this before looking at the timer list again (ms).
    static constexpr int32_t kLongestWait = 10000000;

  private:
    static device::LResult window_proc(device::WindowId window, uint32_t message, device::WParam wparam,
                                       device::LParam lparam);
    void forget(CActive& object);  // clears the marks and takes it off the active list

    std::vector<CActive*> m_active_list;     // in the order they were marked
    std::deque<CActive*> m_pending;          // completions taken while `cancel` waited for another
    std::vector<liba::TimerImpl*> m_timers;  // in start order
    device::WindowId m_window;
    int m_timer_sets = 0;
};
