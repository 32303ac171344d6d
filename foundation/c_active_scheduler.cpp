/*
 * Completions of active objects travel as messages to a hidden window, whose procedure takes the
 * object off the active list and calls its run. Cancelling pulls messages from that window itself
 * until the object's own completion arrives, setting others aside in m_pending to be run
 * afterwards. One window timer serves the whole timer list: each time it fires, rearm completes
 * what is due and sets it for the nearest remaining expiry.
 */
#include "foundation/c_active_scheduler.h"

#include <algorithm>

#include "device/base/clock.h"
#include "device/window/message_queue.h"
#include "foundation/fatal.h"
#include "foundation/timer.h"

namespace {

CActiveScheduler* g_scheduler = nullptr;

constexpr const char* kClassName = "CActiveSchedulerClass";

}  // namespace

CActiveScheduler::CActiveScheduler() {
    // A repeated registration fails harmlessly: the class stays from the first scheduler.
    device::register_class({kClassName, &CActiveScheduler::window_proc,
                            device::CS_DBLCLKS | device::CS_HREDRAW | device::CS_VREDRAW});
    device::CreateParams params;
    params.class_name = kClassName;
    params.title = L"CActiveScheduler";
    params.style = device::WS_POPUP;
    params.message_only = true;  // never shown
    m_window = device::create_window(params);
    device::set_window_data(m_window, reinterpret_cast<intptr_t>(this));
    g_scheduler = this;
}

CActiveScheduler::~CActiveScheduler() {
    if (!m_active_list.empty()) {
        fatal(L"", L"Some active objects still live while scheduler is terminating");
    }
    device::destroy_window(m_window);
    if (g_scheduler == this) {
        g_scheduler = nullptr;
    }
}

CActiveScheduler& CActiveScheduler::scheduler() {
    if (g_scheduler == nullptr) {
        fatal(L"CActiveScheduler::scheduler", L"No active scheduler");
    }
    return *g_scheduler;
}

device::LResult CActiveScheduler::window_proc(device::WindowId window, uint32_t message,
                                              device::WParam wparam, device::LParam lparam) {
    auto* self = reinterpret_cast<CActiveScheduler*>(device::get_window_data(window));
    // Messages sent while the window is being created come before the constructor stores the
    // pointer, so they get default handling only.
    if (self != nullptr) {
        if (message == kCompletionMessage) {
            self->process_actives(*reinterpret_cast<CActive*>(wparam));
        } else if (message == device::WM_TIMER) {
            self->rearm();
        }
    }
    return device::default_window_proc(window, message, wparam, lparam);
}

void CActiveScheduler::set_active(CActive& object) {
    if (object.is_active()) {
        fatal(L"CActiveScheduler::set_active", L"Object is already active");
    }
    object.m_active = true;
    m_active_list.push_back(&object);
}

bool CActiveScheduler::notify(CActive& object) {
    if (!object.is_active()) {
        fatal(L"CActiveScheduler::notify()", L"Active object is not active");
    }
    // The exchange tests and sets the flag in one step, so of two threads completing at once only
    // one posts.
    if (object.m_completion_posted.exchange(true)) {
        return true;  // the completion in flight will do
    }
    const bool posted =
        device::post_message(m_window, kCompletionMessage, reinterpret_cast<device::WParam>(&object), 0);
    if (!posted) {
        // With the flag left set, later calls would report success without posting anything.
        object.m_completion_posted = false;
    }
    return posted;
}

void CActiveScheduler::forget(CActive& object) {
    // Both flags are cleared before run is called, so that run can start a new request and its
    // completion can be posted again.
    object.m_completion_posted = false;
    object.m_active = false;
    std::erase(m_active_list, &object);
}

void CActiveScheduler::process_actives(CActive& object) {
    // The message carries a bare address, so it is looked up in the list before the object behind
    // it is touched.
    if (std::find(m_active_list.begin(), m_active_list.end(), &object) == m_active_list.end()) {
        fatal(L"CActiveScheduler::process_actives()", L"Active object is not in active list");
    }
    if (!object.is_active()) {
        fatal(L"CActiveScheduler::process_actives()", L"Active object is not marked active");
    }
    forget(object);
    object.run();
}

// Suppose B's completion is queued ahead of A's and A is cancelled: B moves to m_pending, A's
// message ends the wait and A is forgotten without run, then B runs. DoCancel must lead to a
// completion, or the wait would not end.
void CActiveScheduler::cancel(CActive& object) {
    object.DoCancel();
    // A cancel made from inside another object's run may find its completion already set aside
    // here; waiting for the message would then be in vain.
    auto pending = std::find(m_pending.begin(), m_pending.end(), &object);
    if (pending != m_pending.end()) {
        m_pending.erase(pending);
        forget(object);
        return;
    }
    bool arrived = false;
    device::Message m;
    for (;;) {
        const int got = device::get_message(m, m_window, kCompletionMessage, kCompletionMessage);
        if (got <= 0) {
            // A quit taken here belongs to an outer loop: hand it back.
            if (got == 0) {
                device::post_quit_message(static_cast<int>(m.wparam));
            }
            break;
        }
        auto* other = reinterpret_cast<CActive*>(m.wparam);
        if (other == &object) {
            arrived = true;
            break;
        }
        if (!other->is_active()) {
            fatal(L"CActiveScheduler::cancel",
                  L"Object to be added to pending_actives is not marked as active");
        }
        m_pending.push_back(other);
    }
    if (arrived) {
        forget(object);
    }
    while (!m_pending.empty()) {
        CActive* next = m_pending.front();
        // The entry leaves the queue before it runs, because its run may cancel objects and change
        // m_pending.
        m_pending.pop_front();
        process_actives(*next);
    }
}

void CActiveScheduler::add_timer(liba::TimerImpl& timer) {
    m_timers.push_back(&timer);
}

void CActiveScheduler::remove_timer(liba::TimerImpl& timer) {
    std::erase(m_timers, &timer);
}

void CActiveScheduler::rearm() {
    device::kill_timer(m_window, kTimerId);
    const uint32_t now = device::Clock::tick_count();
    int32_t nearest = kLongestWait;
    bool waiting = false;
    // Completing only posts, so the list does not change under this walk.
    for (liba::TimerImpl* timer : m_timers) {
        // The signed difference survives the wrap of the 32-bit tick count: due at 5 with now at
        // 4294967291 gives 10, still ahead. Zero or less means due.
        const auto difference = static_cast<int32_t>(timer->due_tick() - now);
        if (difference > 0) {
            nearest = std::min(nearest, difference);
            waiting = true;
        } else {
            notify(*timer);  // a no-op while its expiry is already in flight
        }
    }
    // A timer further away than the longest wait is looked at again after it, not forgotten.
    if (waiting) {
        device::set_timer(m_window, kTimerId, static_cast<uint32_t>(nearest));
        ++m_timer_sets;
    }
}
