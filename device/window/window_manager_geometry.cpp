// Geometry, visibility and enabling of windows.
#include <algorithm>

#include "device/window/paint.h"
#include "device/window/window_manager.h"

namespace device {

using detail::Lock;
using detail::WindowManager;
using detail::WindowRecord;

Rect get_window_rect(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.screen_rect(window);
}

// Windows have no frame here: the client area is the whole window with its corner moved to 0, 0.
// The coordinate conversions below rely on this and add no border.
Rect get_client_rect(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? Rect{} : Rect{0, 0, w->rect.width(), w->rect.height()};
}

bool move_window(WindowId window, const Rect& rect) {
    auto& wm = WindowManager::the();
    Size size;
    Rect before;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        WindowRecord* w = wm.find(window);
        if (w == nullptr) {
            return false;
        }
        // Has to be taken before the rectangle changes, because shown_box() works from the stored
        // one and the old place on the screen must be refreshed too.
        before = wm.shown_box(window);
        // CW_USEDEFAULT in the left edge decides alone, and the other three values are then
        // ignored. A top-level window gets the work area, a child an empty rectangle.
        const Rect target =
            rect.left == CW_USEDEFAULT ? (w->parent ? Rect{} : detail::default_work_area(wm.m_screen)) : rect;
        const bool resized = target.size() != w->rect.size();
        w->rect = target;
        size = target.size();
        // A plain move leaves the update box alone; only a new size marks the whole client area
        // for erasing and painting.
        if (resized) {
            w->update = Rect{0, 0, size.width, size.height};
            w->erase = true;
            // Surfaces are made on demand by surface_of(), at the size the top-level window has by
            // then, so one that does not exist yet needs no resizing.
            if (w->surface) {
                w->surface->resize(size);
            }
            w->queue->wake.notify_all();
        }
    }
    // Both calls lock m_mutex themselves and so have to follow the block above. The first
    // refreshes the place the window left, the second the place it now takes.
    wm.damage(before);
    wm.damage_window(window);
    // Goes out after each successful call, even when only the position changed.
    wm.call(window, WM_SIZE, 0, make_lparam(size.width, size.height));
    return true;
}

Point client_to_screen(WindowId window, Point point) {
    const Rect r = get_window_rect(window);
    return {point.x + r.left, point.y + r.top};
}

Point screen_to_client(WindowId window, Point point) {
    const Rect r = get_window_rect(window);
    return {point.x - r.left, point.y - r.top};
}

namespace detail {

// The caller holds m_mutex. The frontmost visible window containing the point wins, even if it is
// disabled, so the pen does not fall through to one behind it. Child rectangles are relative to
// the parent: for a point at 120, 90 and a window at 100, 50 the search goes on at 20, 40, and
// inside a child at 10, 30 it goes on at 10, 10.
WindowId hit_test(WindowManager& wm, Point p) {
    for (WindowId top : wm.m_z_order) {
        WindowRecord* w = wm.find(top);
        if (w == nullptr || !w->visible || !w->rect.contains(p)) {
            continue;
        }
        WindowId hit = top;
        Point local{p.x - w->rect.left, p.y - w->rect.top};
        for (bool deeper = true; deeper;) {
            deeper = false;
            // Children are tried from the last to the first, so where siblings overlap the later
            // one is hit.
            for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
                WindowRecord* c = wm.find(*it);
                if (c != nullptr && c->visible && c->rect.contains(local)) {
                    hit = *it;
                    local = {local.x - c->rect.left, local.y - c->rect.top};
                    w = c;
                    deeper = true;
                    break;
                }
            }
        }
        return hit;
    }
    return kNoWindow;
}

}  // namespace detail

WindowId window_from_point(Point screen_point) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return detail::hit_test(wm, screen_point);
}

Size get_screen_size() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_screen;
}

// Only the stored size changes: existing windows keep their rectangles, and the new size counts
// for the next default placement or work area query.
void set_screen_size(Size size) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    wm.m_screen = size;
}

Rect get_work_area() {
    return detail::default_work_area(get_screen_size());
}

// Returns whether the window was visible before the call, not whether the call succeeded. Unknown
// and message-only windows give false.
bool show_window(WindowId window, ShowCommand command) {
    auto& wm = WindowManager::the();
    bool was_visible = false;
    bool top_level = false;
    bool activates = false;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        WindowRecord* w = wm.find(window);
        if (w == nullptr || w->message_only) {
            return false;
        }
        was_visible = w->visible;
        top_level = !w->parent;
        activates =
            top_level && (w->ex_style & WS_EX_TOOLWINDOW) == 0 && command != ShowCommand::ShowNoActivate;
    }
    if (command == ShowCommand::Hide) {
        if (!was_visible) {
            return false;
        }
        // Sent before the window disappears and with the lock free. The procedure may destroy the
        // window, which is why the record is looked up again below.
        wm.call(window, WM_SHOWWINDOW, 0, 0);
        Rect uncovered;
        {
            std::lock_guard<std::mutex> guard(wm.m_mutex);
            // Must come before the flag is cleared, as shown_box() is empty for a hidden window
            // and nothing would be refreshed.
            uncovered = wm.shown_box(window);
            if (WindowRecord* w = wm.find(window)) {
                w->visible = false;
            }
        }
        wm.damage(uncovered);
        // Pen and key input go straight to the capture and focus windows, so neither may stay
        // inside a window that is no longer shown.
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
        return true;
    }
    bool first_show = false;
    Size size;
    if (!was_visible) {
        wm.call(window, WM_SHOWWINDOW, 1, 0);
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        if (WindowRecord* w = wm.find(window)) {
            w->visible = true;
            w->update = Rect{0, 0, w->rect.width(), w->rect.height()};
            w->erase = true;
            // The WM_SIZE below accompanies only the first show; shown_once stays set, so hiding
            // and showing again does not repeat it.
            first_show = !w->shown_once;
            w->shown_once = true;
            size = w->rect.size();
            w->queue->wake.notify_all();
        }
    }
    // activate() raises the window as part of its work. The other branch brings a top-level tool
    // window to the front without activating it, and ShowNoActivate leaves the Z order as it is.
    if (activates) {
        wm.activate(window, WA_ACTIVE);
    } else if (top_level && command != ShowCommand::ShowNoActivate) {
        Lock lock(wm.m_mutex);
        wm.raise(window, lock);
    }
    if (first_show) {
        wm.call(window, WM_SIZE, 0, make_lparam(size.width, size.height));
    }
    // Showing, and raising, change what the screen shows even before the window paints.
    wm.damage_window(window);
    return was_visible;
}

bool is_window_visible(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.visible_chain(window);
}

// Both final returns give the former state: disabling an enabled window returns true, and
// disabling it again returns false. An unknown window also returns false.
bool enable_window(WindowId window, bool enable) {
    auto& wm = WindowManager::the();
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        WindowRecord* w = wm.find(window);
        if (w == nullptr) {
            return false;
        }
        if (w->enabled == enable) {
            return enable;
        }
        w->enabled = enable;
    }
    if (!enable) {
        // The focus leaves the window and its children before WM_ENABLE tells the window that it
        // is disabled.
        wm.drop_focus_inside(window);
    }
    wm.call(window, WM_ENABLE, enable ? 1 : 0, 0);
    return !enable;
}

// Looks at the window's own flag only. Input routing asks enabled_chain() instead, so a true here
// does not promise that input arrives.
bool is_window_enabled(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w != nullptr && w->enabled;
}

}  // namespace device
