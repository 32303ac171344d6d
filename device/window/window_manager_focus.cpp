// Activation and Z order of top-level windows, keyboard focus and pen capture.
#include <algorithm>

#include "device/window/window_manager.h"

namespace device {
namespace detail {

namespace {

// The test for windows chosen automatically by activate_next_after(). A direct activate() is less
// strict and turns away only unknown windows and those being destroyed.
bool can_activate(const WindowRecord& w) {
    return w.visible && w.enabled && !w.destroying && !w.message_only && !w.parent &&
           (w.ex_style & WS_EX_TOOLWINDOW) == 0;
}

// Follows the chain of owners, so indirect ownership counts: if C is owned by B and B by A, then C
// is owned by A. The caller holds m_mutex.
bool owned_by(WindowManager& wm, WindowId id, WindowId top) {
    for (const WindowRecord* w = wm.find(id); w != nullptr && w->owner; w = wm.find(w->owner)) {
        if (w->owner == top) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The Lock parameter shows that the caller already holds m_mutex, which is not taken again here.
// With the order X, P, T, Q from the front, where T owns P and Q, raising T gives P, Q, T, X.
void WindowManager::raise(WindowId top, Lock&) {
    // The window goes to the front, and the windows it owns (in their present order) above it.
    std::vector<WindowId> owned;
    std::vector<WindowId> rest;
    for (WindowId id : m_z_order) {
        if (id == top) {
            continue;
        }
        (owned_by(*this, id, top) ? owned : rest).push_back(id);
    }
    // Up to here only the two local lists were filled, so leaving now keeps the Z order as it was.
    if (find(top) == nullptr || find(top)->message_only) {
        return;
    }
    m_z_order = std::move(owned);
    m_z_order.push_back(top);
    m_z_order.insert(m_z_order.end(), rest.begin(), rest.end());
}

// State changes under the lock and messages go out after it is released, because the procedures
// call back into functions that lock the same mutex. The old window hears of its deactivation
// before the new one hears of its activation.
void WindowManager::activate(WindowId top, WParam how) {
    WindowId old;
    Rect raised;
    bool changed = false;
    {
        Lock lock(m_mutex);
        WindowRecord* w = find(top);
        if (w == nullptr || w->destroying) {
            return;
        }
        // Happens even when the window is active already: it then comes to the front without any
        // WM_ACTIVATE.
        raise(top, lock);
        raised = shown_box(top);
        if (m_active != top) {
            old = m_active;
            m_active = top;
            changed = true;
        }
    }
    damage(raised);  // raising may uncover parts of it
    if (!changed) {
        return;
    }
    if (old) {
        send(old, WM_ACTIVATE, WA_INACTIVE, window_to_param(top));
    }
    send(top, WM_ACTIVATE, how, window_to_param(old));
    // Keys must not keep going to a window that is no longer active.
    WindowId stale;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The procedures called above may have changed things, hence the fresh look. If the new
        // window has already taken the focus, m_focus no longer lies inside the old one and stays;
        // if yet another window became active, the focus is left to that activation.
        if (old && m_focus && (m_focus == old || is_descendant(old, m_focus)) && m_active == top) {
            stale = m_focus;
            m_focus = kNoWindow;
        }
    }
    if (stale) {
        send(stale, WM_KILLFOCUS, 0, 0);
    }
}

// Finds a successor for a window that is going away, as when show_window() hides the active one.
void WindowManager::activate_next_after(WindowId leaving) {
    WindowId next;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const WindowRecord* w = find(leaving);
        const WindowRecord* owner = w == nullptr ? nullptr : find(w->owner);
        // The owner comes first even when other windows lie in front of it, so closing a dialog
        // leads back to the form that opened it.
        if (owner != nullptr && can_activate(*owner)) {
            next = w->owner;
        } else {
            for (WindowId id : m_z_order) {
                const WindowRecord* candidate = find(id);
                // The leaving window is skipped by id, since it may itself still pass
                // can_activate().
                if (id != leaving && candidate != nullptr && can_activate(*candidate)) {
                    next = id;
                    break;
                }
            }
        }
        if (!next) {
            // Without a successor only the active window has anything to give up; any other leaves
            // silently.
            if (m_active != leaving) {
                return;
            }
            m_active = kNoWindow;
        }
    }
    if (next) {
        // If the leaving window is still the active one, activate() sends it WA_INACTIVE. The
        // other branch has no successor, so it sends that message itself.
        activate(next, WA_ACTIVE);
    } else {
        send(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
    }
}

void WindowManager::drop_focus_inside(WindowId window) {
    WindowId old;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_focus && (m_focus == window || is_descendant(window, m_focus))) {
            old = m_focus;
            // Cleared before the message goes out, so a procedure that handles WM_KILLFOCUS can
            // set a new focus without having it overwritten here.
            m_focus = kNoWindow;
        }
    }
    if (old) {
        send(old, WM_KILLFOCUS, 0, 0);
    }
}

// Works like drop_focus_inside(), for the pen: a capture held by the window or anything below it
// ends, and its holder is told after the lock is released.
void WindowManager::drop_capture_inside(WindowId window) {
    WindowId old;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_capture && (m_capture == window || is_descendant(window, m_capture))) {
            old = m_capture;
            m_capture = kNoWindow;
        }
    }
    if (old) {
        send(old, WM_CAPTURECHANGED, 0, 0);
    }
}

}  // namespace detail

using detail::WindowManager;
using detail::WindowRecord;

bool set_foreground_window(WindowId window) {
    auto& wm = WindowManager::the();
    WindowId top;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        // Any window will do as the argument: for a child, the top-level window above it is
        // activated.
        top = wm.top_level_of(window);
        const WindowRecord* w = wm.find(top);
        if (w == nullptr || w->message_only) {
            return false;
        }
    }
    wm.activate(top, WA_ACTIVE);
    return true;
}

WindowId get_foreground_window() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_active;
}

// Returns the focus as it was on entry, or kNoWindow when the window is unknown or being
// destroyed. Passing kNoWindow clears the focus and activates nothing.
WindowId set_focus(WindowId window) {
    auto& wm = WindowManager::the();
    WindowId top;
    WindowId before;
    bool activate = false;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        before = wm.m_focus;
        if (window) {
            const WindowRecord* w = wm.find(window);
            if (w == nullptr || w->destroying) {
                return kNoWindow;
            }
            top = wm.top_level_of(window);
            const WindowRecord* t = wm.find(top);
            // A tool window (a drop-down list) takes the keys without taking activation from its form.
            activate = top != wm.m_active && !t->message_only && (t->ex_style & WS_EX_TOOLWINDOW) == 0;
        }
        if (wm.m_focus == window) {
            return window;
        }
    }
    if (activate) {
        wm.activate(top, WA_ACTIVE);
    }
    WindowId old;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        // Read again because activate() ran procedures without the lock. For a child of an
        // inactive form, the default WM_ACTIVATE handler first focuses the form; the form is then
        // the old focus here and gets WM_KILLFOCUS, while the caller still receives the focus from
        // before the activation.
        old = wm.m_focus;
        // The window may have been given the focus, or been destroyed, by those same procedures.
        if (old == window || (window && wm.find(window) == nullptr)) {
            return before;
        }
        wm.m_focus = window;
    }
    if (old) {
        wm.send(old, WM_KILLFOCUS, window.value, 0);
    }
    if (window) {
        wm.send(window, WM_SETFOCUS, old.value, 0);
    }
    return before;
}

WindowId get_focus() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_focus;
}

// An unknown window leaves the present capture alone, while kNoWindow is accepted and ends it. The
// former holder is returned in either case.
WindowId set_capture(WindowId window) {
    auto& wm = WindowManager::the();
    WindowId old;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        old = wm.m_capture;
        if (window && wm.find(window) == nullptr) {
            return old;
        }
        wm.m_capture = window;
    }
    // A window that captures again what it already holds gets no message.
    if (old && old != window) {
        wm.send(old, WM_CAPTURECHANGED, 0, window_to_param(window));
    }
    return old;
}

// Reading and clearing happen in one locked step, so two threads releasing at once cannot both
// notify the same holder. The result is true even when nothing was captured.
bool release_capture() {
    auto& wm = WindowManager::the();
    WindowId old;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        old = wm.m_capture;
        wm.m_capture = kNoWindow;
    }
    if (old) {
        wm.send(old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

WindowId get_capture() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_capture;
}

}  // namespace device
