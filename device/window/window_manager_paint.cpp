// Update regions and the paint cycle.
#include "device/window/paint.h"
#include "device/window/window_manager.h"

namespace device {

using detail::WindowManager;
using detail::WindowRecord;

// The request is clipped to the client area and merged into a single bounding box. Invalidating
// two 10 by 10 squares in opposite corners of a 100 by 100 window therefore marks all of it. No
// rectangle means the whole client area.
bool invalidate_rect(WindowId window, std::optional<Rect> rect, bool erase) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return false;
    }
    const Rect client{0, 0, w->rect.width(), w->rect.height()};
    const Rect r = rect ? rect->intersect(client) : client;
    // Nothing inside the client area is touched: this counts as success, and the erase flag stays
    // as it was.
    if (r.is_empty()) {
        return true;
    }
    w->update = w->update.unite(r);
    // Once asked for, erasing stays pending until a paint or a validation clears it, even if later
    // requests do not want it.
    w->erase = w->erase || erase;
    w->queue->wake.notify_all();
    return true;
}

// With an update box of 100 by 100, validating only its left half changes nothing, while the full
// box or anything larger clears both the box and the erase flag.
bool validate_rect(WindowId window, std::optional<Rect> rect) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return false;
    }
    // The region is one box: only a rectangle that covers it all can take it away.
    if (!rect || rect->unite(w->update) == *rect) {
        w->update = {};
        w->erase = false;
    }
    return true;
}

Rect get_update_rect(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? Rect{} : w->update;
}

// Paints at once instead of waiting for the queue. True means only that the window exists: with
// nothing to paint, or while it is not visible, no message is sent and the update box stays as it
// is.
bool update_window(WindowId window) {
    auto& wm = WindowManager::the();
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        const WindowRecord* w = wm.find(window);
        if (w == nullptr) {
            return false;
        }
        if (w->update.is_empty() || !wm.visible_chain(window)) {
            return true;
        }
    }
    wm.call(window, WM_PAINT, 0, 0);
    return true;
}

namespace {

// The caller holds m_mutex. Each window resolves to its top-level window, so a whole tree draws
// into one surface, made on first use. The shared pointer keeps that surface alive for a painter
// even if the window's record goes away meanwhile.
std::shared_ptr<WindowSurface> surface_of(WindowManager& wm, WindowId window) {
    WindowRecord* top = wm.find(wm.top_level_of(window));
    if (top == nullptr) {
        return nullptr;
    }
    if (!top->surface) {
        top->surface = std::make_shared<WindowSurface>(top->rect.size());
    }
    return top->surface;
}

}  // namespace

PaintInfo begin_paint(WindowId window) {
    auto& wm = WindowManager::the();
    PaintInfo info;
    bool erase = false;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        WindowRecord* w = wm.find(window);
        if (w == nullptr) {
            return info;
        }
        info.paint = w->update;
        erase = w->erase;
        // The box and the flag are taken and cleared in one locked step, so an invalidate_rect()
        // that arrives during the paint starts a new box instead of being lost at the end.
        w->update = {};
        w->erase = false;
        info.surface = surface_of(wm, window);
        const Rect mine = wm.screen_rect(window);
        const Rect top = wm.screen_rect(wm.top_level_of(window));
        // The window's place within the shared surface: at 130, 90 on the screen, inside a
        // top-level window at 100, 50, the origin is 30, 40.
        info.origin = {mine.left - top.left, mine.top - top.top};
    }
    // The flag was copied out above so that the message can go out with the lock released.
    if (erase) {
        // No brush of its own: the window says whether it erased (non-zero) or left it to the paint.
        info.erase = wm.call(window, WM_ERASEBKGND, 0, 0) == 0;
    }
    return info;
}

void end_paint(WindowId window, const PaintInfo& info) {
    auto& wm = WindowManager::the();
    Rect damaged;
    std::vector<WindowId> covered;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        const Rect r = wm.screen_rect(window);
        damaged = info.paint.offset(r.left, r.top);
        // A parent draws into the surface its children share: the children it drew over paint again.
        if (const WindowRecord* w = wm.find(window)) {
            for (WindowId id : w->children) {
                WindowRecord* child = wm.find(id);
                if (child == nullptr || !child->visible) {
                    continue;
                }
                // Child rectangles are in the parent's client coordinates, as is the painted box,
                // so the two can be intersected directly.
                const Rect over = child->rect.intersect(info.paint);
                if (over.is_empty()) {
                    continue;
                }
                // Shifted into the child's own coordinates: for a child at 20, 10, an overlap from
                // 30, 10 to 60, 40 becomes 10, 0 to 40, 30.
                child->update = child->update.unite(over.offset(-child->rect.left, -child->rect.top));
                // The caller's own children are painted further down, before this function
                // returns. For the others the queue is woken and the box is left for their thread.
                if (wm.owned_by_caller(*child)) {
                    covered.push_back(id);
                } else {
                    child->queue->wake.notify_all();
                }
            }
        }
    }
    // Before the screen shows the parent's pixels, so a child never flickers away.
    for (WindowId id : covered) {
        // Done after the lock is released, because update_window() takes it. A child that itself
        // uses begin_paint() and end_paint() restores its own children the same way, so the
        // repaint works its way down the tree.
        update_window(id);
    }
    wm.damage(damaged);
}

namespace detail {

// The listener is copied under the lock and called without it, so it may use window functions that
// lock. For the same reason callers must not hold m_mutex here.
void WindowManager::damage(const Rect& screen_box) {
    std::function<void(const Rect&)> listener;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        listener = m_damage_listener;
    }
    if (listener && !screen_box.is_empty()) {
        listener(screen_box);
    }
}

// Expects the lock to be held, unlike damage_window(), which takes it. The empty box for a window
// that is not visible makes damage() do nothing.
Rect WindowManager::shown_box(WindowId id) {
    return visible_chain(id) ? screen_rect(id) : Rect{};
}

void WindowManager::damage_window(WindowId id) {
    Rect box;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        box = shown_box(id);
    }
    damage(box);
}

}  // namespace detail

// A child's id also works and gives the surface of its top-level window, created if need be. An
// unknown window gives a null pointer.
std::shared_ptr<WindowSurface> get_window_surface(WindowId top_level) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return surface_of(wm, top_level);
}

// An empty function turns the notifications off. Since damage() works on a copy, a call already
// under way may still reach the former listener after this returns.
void set_damage_listener(std::function<void(const Rect&)> listener) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    wm.m_damage_listener = std::move(listener);
}

}  // namespace device
