// Window records: creation, destruction, the window tree, geometry, styles and the procedure slot.
#include "device/window/window_manager.h"

#include <algorithm>

#include "device/base/clock.h"
#include "device/base/platform.h"
#include "device/window/paint.h"

namespace device {
namespace detail {
namespace {

// Every thread's queue is retired when the thread ends, so sends waiting on it are answered (with 0).
struct QueueHolder {
    // Shared with the queue map and with this thread's window records, so a sender still holding
    // the queue keeps a valid object after the thread has gone.
    std::shared_ptr<ThreadQueue> queue;
    // Runs at thread exit. A thread that never needed a queue holds null and retires nothing.
    ~QueueHolder() {
        if (queue) {
            WindowManager::the().retire_queue(queue);
        }
    }
};

thread_local QueueHolder t_queue;

}  // namespace

WindowManager& WindowManager::the() {
    // Never destroyed: thread-exit hooks of late threads may still reach it.
    static WindowManager* instance = new WindowManager;
    return *instance;
}

WindowManager::WindowManager() {
    // A manual advance may make a timer due: every sleeping queue looks again.
    Clock::add_advance_listener([this] {
        // Taking the mutex before notifying closes a gap: a thread that has checked its state but
        // not yet gone to sleep still holds the mutex, so it cannot miss this wake-up.
        std::lock_guard<std::mutex> guard(m_mutex);
        for (auto& [id, queue] : m_queues) {
            queue->wake.notify_all();
        }
    });
}

// Call with the mutex held. The pointer survives insertions into the map but not the erasure of
// that window, so look the window up again after the lock has been released.
WindowRecord* WindowManager::find(WindowId id) {
    auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
}

// Makes the calling thread's queue on first need. The unused Lock parameter is there to show that
// the caller holds the mutex, which guards the queue map and the counter.
std::shared_ptr<ThreadQueue> WindowManager::current_queue(Lock&) {
    if (!t_queue.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->id = m_next_queue++;
        queue->thread = std::this_thread::get_id();
        m_queues[queue->id] = queue;
        t_queue.queue = queue;
    }
    return t_queue.queue;
}

bool WindowManager::owned_by_caller(const WindowRecord& w) const {
    return w.queue && w.queue->thread == std::this_thread::get_id();
}

// Strict: a window is not its own descendant. Only parent links are followed, so an owned
// top-level window is not a descendant of its owner.
bool WindowManager::is_descendant(WindowId ancestor, WindowId id) {
    const WindowRecord* w = find(id);
    while (w != nullptr && w->parent) {
        if (w->parent == ancestor) {
            return true;
        }
        w = find(w->parent);
    }
    return false;
}

WindowId WindowManager::top_level_of(WindowId id) {
    const WindowRecord* w = find(id);
    while (w != nullptr && w->parent) {
        id = w->parent;
        w = find(id);
    }
    return w == nullptr ? kNoWindow : id;
}

// Adds up the offsets of all ancestors: a child at (10, 20) in a top-level window at (100, 50)
// lands at (110, 70). An unknown window gives an empty rectangle.
Rect WindowManager::screen_rect(WindowId id) {
    const WindowRecord* w = find(id);
    if (w == nullptr) {
        return {};
    }
    Rect r = w->rect;
    for (const WindowRecord* p = find(w->parent); p != nullptr; p = find(p->parent)) {
        r = r.offset(p->rect.left, p->rect.top);
    }
    return r;
}

// True only when the walk reaches a window without a parent and every record on the way is visible
// and not message-only. An unknown id fails at once.
bool WindowManager::visible_chain(WindowId id) {
    for (const WindowRecord* w = find(id); w != nullptr; w = find(w->parent)) {
        if (!w->visible || w->message_only) {
            return false;
        }
        if (!w->parent) {
            return true;
        }
    }
    return false;
}

bool WindowManager::enabled_chain(WindowId id) {
    for (const WindowRecord* w = find(id); w != nullptr; w = find(w->parent)) {
        if (!w->enabled) {
            return false;
        }
        if (!w->parent) {
            return true;
        }
    }
    return false;
}

// Marking the queue dead comes first, under the lock, so that later `send` and `post` calls refuse
// it instead of waiting for an answer nobody will give.
void WindowManager::retire_queue(const std::shared_ptr<ThreadQueue>& queue) {
    std::lock_guard<std::mutex> guard(m_mutex);
    queue->alive = false;
    for (auto& sent : queue->sent) {
        sent->done = true;
        sent->sender->wake.notify_all();
    }
    queue->sent.clear();
    // Windows of an ended thread go without messages: nobody is left to run their procedures.
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->second.queue == queue) {
            const WindowId id = it->first;
            std::erase(m_z_order, id);
            for (WindowId* slot : {&m_active, &m_focus, &m_capture}) {
                if (*slot == id) {
                    *slot = kNoWindow;
                }
            }
            // `erase` hands back the next iterator; advancing the old one would use a freed node.
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    // A surviving parent may belong to another thread than its erased child, so dead ids are swept
    // out of every child list, after all records of the queue are gone.
    for (auto& [id, w] : m_windows) {
        std::erase_if(w.children, [this](WindowId c) { return find(c) == nullptr; });
    }
    m_queues.erase(queue->id);
}

// Runs the procedure on the calling thread without checking ownership; `send` does that check. The
// procedure is copied under the lock, so it may be swapped, or its window destroyed, while it
// runs.
LResult WindowManager::call(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    WindowProc procedure;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const WindowRecord* w = find(window);
        if (w == nullptr) {
            return 0;
        }
        procedure = w->procedure;
    }
    return procedure ? procedure(window, message, wparam, lparam)
                     : default_window_proc(window, message, wparam, lparam);
}

LResult WindowManager::send(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    Lock lock(m_mutex);
    WindowRecord* w = find(window);
    if (w == nullptr || !w->queue->alive) {
        return 0;
    }
    // A window of this thread is called directly. Queued, the message would wait for the very
    // thread that is sending it.
    if (owned_by_caller(*w)) {
        lock.unlock();
        return call(window, message, wparam, lparam);
    }
    auto me = current_queue(lock);
    auto sent = std::make_shared<SentMessage>();
    *sent = {window, message, wparam, lparam, 0, false, me};
    w->queue->sent.push_back(sent);
    w->queue->wake.notify_all();
    // While waiting, the sender answers sends addressed to itself; otherwise two threads sending
    // to each other would both sleep forever. `done` is tested again after each wake-up because
    // posts and clock advances signal the same condition variable.
    while (!sent->done) {
        if (!me->sent.empty()) {
            answer_sends(*me, lock);
        } else {
            me->wake.wait(lock);
        }
    }
    return sent->result;
}

// Lock held. The window and time in the caller's message are overwritten here. A window being
// destroyed takes no more posts.
bool WindowManager::post(WindowId window, const Message& message, Lock&) {
    WindowRecord* w = find(window);
    if (w == nullptr || w->destroying || !w->queue->alive) {
        return false;
    }
    Message m = message;
    m.window = window;
    m.time = Clock::tick_count();
    w->queue->posted.push_back(m);
    w->queue->wake.notify_all();
    return true;
}

// The margin is taken off both ends: if it came out as 50 on a 480 by 640 screen, the area would
// run from y = 50 to y = 590 at full width.
Rect default_work_area(Size screen) {
    // The shell keeps a title strip at the top and a menu bar at the bottom, each this high.
    const int margin = workarea_margin(screen.width, get_platform());
    return {0, margin, screen.width, screen.height - margin};
}

}  // namespace detail

using detail::Lock;
using detail::WindowManager;
using detail::WindowRecord;

bool register_class(const WindowClass& window_class) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    if (window_class.name.empty() || wm.m_classes.count(window_class.name) != 0) {
        return false;
    }
    wm.m_classes.emplace(window_class.name, window_class);
    return true;
}

bool is_class_registered(const std::string& name) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_classes.count(name) != 0;
}

WindowId create_window(const CreateParams& params) {
    auto& wm = WindowManager::the();
    WindowId id;
    {
        Lock lock(wm.m_mutex);
        auto cls = wm.m_classes.find(params.class_name);
        const bool child = (params.style & WS_CHILD) != 0;
        // Checked before an id is used up or anything is linked, so a refusal leaves no trace.
        if (cls == wm.m_classes.end() || (child && !params.parent) ||
            (params.parent && wm.find(params.parent) == nullptr)) {
            return kNoWindow;
        }
        id = WindowId{wm.m_next_window++};
        WindowRecord w;
        w.id = id;
        w.class_name = params.class_name;
        w.class_style = cls->second.style;
        w.procedure = cls->second.procedure;
        w.title = params.title;
        // Visibility is kept in the record's `visible` flag, which starts false. The request to
        // show is read from `params` again at the end, once the window has seen WM_CREATE and
        // WM_SIZE.
        w.style = params.style & ~WS_VISIBLE;
        w.ex_style = params.ex_style;
        w.enabled = (params.style & WS_DISABLED) == 0;
        w.message_only = params.message_only;
        w.queue = wm.current_queue(lock);
        // Only `left` is tested. A child that asks for the default gets an empty rectangle, not
        // the work area.
        if (params.rect.left == CW_USEDEFAULT) {
            w.rect = child ? Rect{} : detail::default_work_area(wm.m_screen);
        } else {
            w.rect = params.rect;
        }
        if (child) {
            w.parent = params.parent;
            // Added last, which puts a new child on top of its siblings.
            wm.find(params.parent)->children.push_back(id);
        } else {
            w.owner = params.parent;
            // Message-only windows stay out of the z-order, the list of top-level windows that can
            // be shown.
            if (!w.message_only) {
                wm.m_z_order.insert(wm.m_z_order.begin(), id);
            }
        }
        wm.m_windows.emplace(id, std::move(w));
    }
    // The procedure receives a non-const pointer, so it gets a copy that lives only as long as
    // this call.
    CreateParams copy = params;
    if (wm.call(id, WM_CREATE, 0, reinterpret_cast<LParam>(&copy)) == -1) {
        // A refused window goes through the full teardown, so its procedure still receives
        // WM_DESTROY.
        destroy_window(id);
        return kNoWindow;
    }
    // Read back from the record, since the procedure may have resized the window during WM_CREATE.
    const Rect client = get_client_rect(id);
    wm.call(id, WM_SIZE, 0, make_lparam(client.width(), client.height()));
    if ((params.style & WS_VISIBLE) != 0 && !params.message_only) {
        show_window(id, ShowCommand::Show);
    }
    return id;
}

namespace {

// The window and its descendants, parents before children.
void collect_tree(WindowManager& wm, WindowId id, std::vector<WindowId>& out) {
    out.push_back(id);
    if (WindowRecord* w = wm.find(id)) {
        for (WindowId c : w->children) {
            collect_tree(wm, c, out);
        }
    }
}

}  // namespace

bool destroy_window(WindowId window) {
    auto& wm = WindowManager::the();
    std::vector<WindowId> tree;
    std::vector<WindowId> owned;
    {
        Lock lock(wm.m_mutex);
        WindowRecord* w = wm.find(window);
        // The `destroying` test makes a nested call from a WM_DESTROY handler return false instead
        // of tearing the tree down twice.
        if (w == nullptr || w->destroying || !wm.owned_by_caller(*w)) {
            return false;
        }
        collect_tree(wm, window, tree);
        // The whole tree is marked under the same lock that collected it.
        for (WindowId id : tree) {
            wm.find(id)->destroying = true;
        }
        // Only ids are gathered here, because each recursive destroy erases records from this map.
        for (auto& [id, other] : wm.m_windows) {
            if (other.owner == window && !other.destroying) {
                owned.push_back(id);
            }
        }
    }
    // Windows it owns go first, as on the handheld.
    for (WindowId id : owned) {
        destroy_window(id);
    }
    // Capture, focus and activation move away while the records still exist, so the windows can
    // still be called with the notices. These helpers take the lock themselves and must be called
    // without it.
    wm.drop_capture_inside(window);
    wm.drop_focus_inside(window);
    bool was_active = false;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        was_active = wm.m_active == window;
    }
    if (was_active) {
        wm.activate_next_after(window);
    }
    for (WindowId id : tree) {
        wm.call(id, WM_DESTROY, 0, 0);
    }
    // Must come before the records are erased, as the covered box is worked out from them.
    wm.damage_window(window);  // what it covered shows what lies below
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    // Only the root has to be unlinked from its parent; the descendants' parents are erased along
    // with them.
    if (w != nullptr && w->parent) {
        if (WindowRecord* parent = wm.find(w->parent)) {
            std::erase(parent->children, window);
        }
    }
    for (WindowId id : tree) {
        WindowRecord* d = wm.find(id);
        // Procedures have run since the tree was collected, so an id may already be gone.
        if (d == nullptr) {
            continue;
        }
        std::erase_if(d->queue->timers, [id](const detail::TimerRecord& t) { return t.window == id; });
        wm.drop_hot_keys_of(id);
        std::erase(wm.m_z_order, id);
        // Cleared once more, because a procedure called in between may have given one of these
        // windows the focus or the capture again.
        for (WindowId* slot : {&wm.m_active, &wm.m_focus, &wm.m_capture}) {
            if (*slot == id) {
                *slot = kNoWindow;
            }
        }
        wm.m_windows.erase(id);
    }
    return true;
}

}  // namespace device
