// The message queue of each thread: post, send, get, peek, translate, dispatch, quit and window timers.
#include <algorithm>
#include <chrono>

#include "device/base/clock.h"
#include "device/window/window_manager.h"

namespace device {
namespace detail {

namespace {

// Gives each thread its message loop. One mutex in the manager guards the queues, and a thread
// with nothing to do sleeps on its own queue's condition variable. Messages come out through
// retrieve: peek_message calls it once, get_message repeats it with wait between tries. Quit,
// paint and timer messages are made up on the spot from the quit flag, the update regions and the
// timer list, after the stored messages have been searched. Sent messages are answered on the way,
// with the mutex released, so a window found before that must be looked up again afterwards.
bool in_range(const Filter& f, uint32_t message) {
    return (f.first == 0 && f.last == 0) || (message >= f.first && message <= f.last);
}

bool is_pen_press(uint32_t message) {
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
}

// Called only when input is removed from the queue, so keys_down tells which keys are down as of
// the messages the thread has taken, not at this instant.
void note_keys(ThreadQueue& queue, const Message& m) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        queue.keys_down.insert(static_cast<uint32_t>(m.wparam));
    } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
        queue.keys_down.erase(static_cast<uint32_t>(m.wparam));
    }
}

}  // namespace

// A filter with a window also accepts that window's descendants, but refuses messages that have no
// window, such as those from post_thread_message.
bool WindowManager::matches(const Filter& filter, WindowId window, uint32_t message) {
    if (!in_range(filter, message)) {
        return false;
    }
    return !filter.window || (window && (window == filter.window || is_descendant(filter.window, window)));
}

// Expects the lock held and returns with it held, but opens it around each call so that the window
// procedure can use the window manager itself. The entry is popped before that, and the queue is
// tested afresh each round because more sends may arrive meanwhile.
void WindowManager::answer_sends(ThreadQueue& queue, Lock& lock) {
    while (!queue.sent.empty()) {
        auto sent = queue.sent.front();
        queue.sent.pop_front();
        lock.unlock();
        const LResult result = call(sent->window, sent->message, sent->wparam, sent->lparam);
        lock.lock();
        // Result first, then done, both under the lock, so a sender that sees done also sees its
        // result.
        sent->result = result;
        sent->done = true;
        sent->sender->wake.notify_all();
    }
}

// The order of the searches is the priority: sends, posted messages, input, quit, paint, timers.
// Returns false with the lock held and no gap since the searches began, so get_message can go on
// to wait without missing a message that came in between.
bool WindowManager::retrieve(ThreadQueue& queue, const Filter& filter, PeekMode mode, Message& out,
                             Lock& lock) {
    answer_sends(queue, lock);
    const bool remove = mode == PeekMode::Remove;
    for (auto it = queue.posted.begin(); it != queue.posted.end();) {
        // Messages without a window belong to the thread and must not be dropped here.
        if (it->window && find(it->window) == nullptr) {
            it = queue.posted.erase(it);  // its window is gone
            continue;
        }
        if (matches(filter, it->window, it->message)) {
            out = *it;
            if (remove) {
                queue.posted.erase(it);
            }
            return true;
        }
        ++it;
    }
    for (auto it = queue.input.begin(); it != queue.input.end();) {
        if (find(it->window) == nullptr) {
            it = queue.input.erase(it);
            continue;
        }
        if (!matches(filter, it->window, it->message)) {
            ++it;
            continue;
        }
        out = *it;
        // A peek that leaves the message in place stops here, so key state and activation change
        // once per input message, on its removal.
        if (!remove) {
            return true;
        }
        queue.input.erase(it);
        note_keys(queue, out);
        if (is_pen_press(out.message)) {
            // A press on an inactive top-level window activates it first, as the user expects.
            const WindowId top = top_level_of(out.window);
            const WindowRecord* t = find(top);
            // The record is read only while the lock is held; activate runs with it open and may
            // change the windows. The press itself is already copied to out and is returned
            // afterwards.
            if (top != m_active && t != nullptr && t->enabled && (t->ex_style & WS_EX_TOOLWINDOW) == 0) {
                lock.unlock();
                activate(top, WA_CLICKACTIVE);
                lock.lock();
            }
        }
        return true;
    }
    // Quit ignores the filter and waits until no stored message matches, so messages posted before
    // the quit are still delivered.
    if (queue.quit) {
        out = Message{};
        out.message = WM_QUIT;
        out.wparam = static_cast<WParam>(queue.exit_code);
        out.time = Clock::tick_count();
        if (remove) {
            queue.quit = false;
        }
        return true;
    }
    if (in_range(filter, WM_PAINT)) {
        // Top-level windows front first, each before its children.
        std::vector<WindowId> order;
        for (WindowId top : m_z_order) {
            order.push_back(top);
            // The list grows while it is walked: each window found appends its children, which are
            // then visited in turn, so the whole tree under this top-level window is covered.
            for (size_t i = order.size() - 1; i < order.size(); ++i) {
                const WindowRecord* w = find(order[i]);
                if (w != nullptr) {
                    order.insert(order.end(), w->children.begin(), w->children.end());
                }
            }
        }
        for (WindowId id : order) {
            const WindowRecord* w = find(id);
            // Nothing is marked as painted here, even in Remove mode. The same window is reported
            // again until its update region is emptied.
            if (w != nullptr && w->queue.get() == &queue && !w->update.is_empty() && visible_chain(id) &&
                matches(filter, id, WM_PAINT)) {
                out = Message{};
                out.window = id;
                out.message = WM_PAINT;
                out.time = Clock::tick_count();
                return true;
            }
        }
    }
    if (in_range(filter, WM_TIMER)) {
        const uint64_t now = Clock::now_ms();
        TimerRecord* best = nullptr;
        for (TimerRecord& t : queue.timers) {
            // The longest overdue timer wins, and the lower id breaks a tie, so a fast timer
            // cannot starve a slower one.
            if (t.due_ms <= now && matches(filter, t.window, WM_TIMER) &&
                (best == nullptr || t.due_ms < best->due_ms ||
                 (t.due_ms == best->due_ms && t.id < best->id))) {
                best = &t;
            }
        }
        if (best != nullptr) {
            out = Message{};
            out.window = best->window;
            out.message = WM_TIMER;
            out.wparam = best->id;
            out.time = Clock::tick_count();
            if (remove) {
                // Counted from now, not from the old due time, so missed ticks merge into one.
                // With a period of 50 due at 1050 but fetched at 1120, the next is due at 1170.
                best->due_ms = now + best->period_ms;
            }
            return true;
        }
    }
    return false;
}

// May return early or for a message the filter refuses; the caller has to search again, as
// get_message does.
void WindowManager::wait(ThreadQueue& queue, const Filter& filter, Lock& lock) {
    // Sleep until woken, or until the next timer that this wait could return falls due.
    uint64_t next_due = UINT64_MAX;
    if (in_range(filter, WM_TIMER)) {
        for (const TimerRecord& t : queue.timers) {
            if (matches(filter, t.window, WM_TIMER)) {
                next_due = std::min(next_due, t.due_ms);
            }
        }
    }
    // Under a manual clock, real sleeping says nothing about when a timer falls due, so only a
    // notification ends the wait.
    if (next_due == UINT64_MAX || Clock::is_manual()) {
        queue.wake.wait(lock);
        return;
    }
    const uint64_t now = Clock::now_ms();
    // A timer that fell due since the search gets a 1 ms sleep, after which the next search finds
    // it.
    const uint64_t delay = next_due > now ? next_due - now : 1;
    queue.wake.wait_for(lock, std::chrono::milliseconds(delay));
}

}  // namespace detail

using detail::Filter;
using detail::Lock;
using detail::WindowManager;
using detail::WindowRecord;

QueueId current_queue() {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    return wm.current_queue(lock)->id;
}

bool post_message(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    Message m;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    return wm.post(window, m, lock);
}

bool post_thread_message(QueueId queue, uint32_t message, WParam wparam, LParam lparam) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    auto it = wm.m_queues.find(queue);
    // Fails for an unknown queue and for one no longer alive, so nothing is stored that no thread
    // would fetch.
    if (it == wm.m_queues.end() || !it->second->alive) {
        return false;
    }
    Message m;
    m.message = message;
    m.wparam = wparam;
    m.lparam = lparam;
    m.time = Clock::tick_count();
    it->second->posted.push_back(m);
    it->second->wake.notify_all();
    return true;
}

LResult send_message(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    return WindowManager::the().send(window, message, wparam, lparam);
}

// Sets a flag on the calling thread's queue and stores no message. A second call before the quit
// is fetched just replaces the exit code.
void post_quit_message(int exit_code) {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    auto queue = wm.current_queue(lock);
    queue->quit = true;
    queue->exit_code = exit_code;
}

namespace {

// Null when the filter names a window that is not there or belongs to another thread.
std::shared_ptr<detail::ThreadQueue> queue_for_filter(WindowManager& wm, WindowId filter, Lock& lock) {
    auto queue = wm.current_queue(lock);
    if (filter) {
        const WindowRecord* w = wm.find(filter);
        if (w == nullptr || w->queue != queue) {
            return nullptr;
        }
    }
    return queue;
}

}  // namespace

// Returns 1 for a message, 0 for WM_QUIT and -1 for a bad or vanished filter window. As -1 counts
// as true, a loop has to test for it.
int get_message(Message& out, WindowId filter, uint32_t first, uint32_t last) {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    auto queue = queue_for_filter(wm, filter, lock);
    if (!queue) {
        return -1;
    }
    const Filter f{filter, first, last};
    for (;;) {
        if (wm.retrieve(*queue, f, PeekMode::Remove, out, lock)) {
            return out.message == WM_QUIT ? 0 : 1;
        }
        if (filter && wm.find(filter) == nullptr) {
            return -1;  // destroyed while we answered a send
        }
        wm.wait(*queue, f, lock);
    }
}

// Does not wait for a message, yet still answers pending sends, so window procedures may run
// inside it. A bad filter window gives false, just like an empty queue.
bool peek_message(Message& out, WindowId filter, uint32_t first, uint32_t last, PeekMode mode) {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    auto queue = queue_for_filter(wm, filter, lock);
    return queue && wm.retrieve(*queue, Filter{filter, first, last}, mode, out, lock);
}

// Keys that carry no character, and messages other than key presses, post nothing. The key message
// itself is left for the caller to dispatch.
bool translate_message(const Message& message) {
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || message.character == 0) {
        return false;
    }
    const uint32_t char_message = message.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return post_message(message.window, char_message, message.character, message.lparam);
}

LResult dispatch_message(const Message& message) {
    if (!message.window) {
        return 0;
    }
    return WindowManager::the().call(message.window, message.message, message.wparam, message.lparam);
}

uintptr_t set_timer(WindowId window, uintptr_t id, uint32_t period_ms) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr || id == 0) {
        return 0;
    }
    // Shorter periods would only flood the queue; the handheld's own floor is of this order.
    const uint64_t period = std::max<uint32_t>(period_ms, 10);
    const uint64_t due = Clock::now_ms() + period;
    auto& timers = w->queue->timers;
    // Window and id together name a timer, so setting the same pair again restarts it with the new
    // period.
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const detail::TimerRecord& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) {
        timers.push_back({window, id, period, due});
    } else {
        it->period_ms = period;
        it->due_ms = due;
    }
    // The owning thread may be asleep with a timeout worked out before this timer existed; waking
    // it makes it reckon again.
    w->queue->wake.notify_all();
    return id;
}

// Timer messages are made from this list when fetched, so once the entry is gone no tick is left
// waiting in the queue.
bool kill_timer(WindowId window, uintptr_t id) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return false;
    }
    return std::erase_if(w->queue->timers,
                         [&](const detail::TimerRecord& t) { return t.window == window && t.id == id; }) != 0;
}

bool is_key_down(uint32_t virtual_key) {
    auto& wm = WindowManager::the();
    Lock lock(wm.m_mutex);
    return wm.current_queue(lock)->keys_down.count(virtual_key) != 0;
}

}  // namespace device
