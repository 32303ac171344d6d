// Window attributes: the tree, class and style, title, the procedure slot and the default procedure.
#include <algorithm>

#include "device/window/paint.h"
#include "device/window/window_manager.h"

namespace device {

using detail::WindowManager;
using detail::WindowRecord;

// The answer describes only the moment the lock was held: another thread may destroy the window
// right afterwards, so callers still have to cope with an unknown id.
bool is_window(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.find(window) != nullptr;
}

// A child reports its parent; a window without a parent falls back to its owner, so an owned
// top-level window reports the window that owns it.
WindowId get_parent(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? kNoWindow : (w->parent ? w->parent : w->owner);
}

WindowId get_top_level(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.top_level_of(window);
}

bool is_child(WindowId parent, WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.is_descendant(parent, window);
}

// The list is a copy taken under the lock, so a caller can walk it while windows come and go, but
// an id in it may be gone by the time it is used.
std::vector<WindowId> get_children(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? std::vector<WindowId>{} : w->children;
}

// Front to back: raise() puts a raised window ahead of the windows it does not own, and hit_test()
// depends on that order.
std::vector<WindowId> get_top_level_windows() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_z_order;
}

std::string get_class_name(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? std::string{} : w->class_name;
}

uint32_t get_style(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return 0;
    }
    // Visibility and enabling live in fields of their own and set_style() keeps their bits out of
    // the stored style, so they are merged back in here. A shown but disabled window reports its
    // style with both WS_VISIBLE and WS_DISABLED.
    return w->style | (w->visible ? WS_VISIBLE : 0u) | (w->enabled ? 0u : WS_DISABLED);
}

uint32_t get_ex_style(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? 0 : w->ex_style;
}

uint32_t set_style(WindowId window, uint32_t style) {
    // Must run before the guard below: get_style() takes the same non-recursive mutex and would
    // deadlock under it.
    const uint32_t old = get_style(window);
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    if (WindowRecord* w = wm.find(window)) {
        // Passing these two bits neither shows nor disables a window; show_window() and
        // enable_window() do that, together with the messages that go with it.
        w->style = style & ~(WS_VISIBLE | WS_DISABLED);
    }
    return old;
}

// The text travels as WM_SETTEXT, so the window's own procedure decides what happens to it;
// default_window_proc() is what stores the title. A procedure that handles the message itself and
// returns 0 makes this function report failure.
bool set_window_text(WindowId window, const std::wstring& text) {
    if (!is_window(window)) {
        return false;
    }
    return WindowManager::the().send(window, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str())) != 0;
}

// Reads the stored title without sending a message, which lets default_window_proc() use it to
// answer WM_GETTEXT without calling itself again.
std::wstring get_window_text(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? std::wstring{} : w->title;
}

WindowProc get_window_proc(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? WindowProc{} : w->procedure;
}

WindowProc set_window_proc(WindowId window, WindowProc procedure) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return {};
    }
    // After the swap the parameter holds the former procedure, which a subclassing caller keeps
    // and passes to call_window_proc().
    std::swap(w->procedure, procedure);
    return procedure;
}

// An empty procedure falls back to the default one, so the empty value that get_window_proc() or
// set_window_proc() gives for an unknown window can still be called here.
LResult call_window_proc(const WindowProc& procedure, WindowId window, uint32_t message, WParam wparam,
                         LParam lparam) {
    return procedure ? procedure(window, message, wparam, lparam)
                     : default_window_proc(window, message, wparam, lparam);
}

// Runs without the lock, because get_focus(), set_focus(), validate_rect() and get_window_text()
// each take it. Only the WM_SETTEXT case touches a record directly, and it locks for itself.
LResult default_window_proc(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    auto& wm = WindowManager::the();
    switch (message) {
        case WM_ACTIVATE:
            if (low_word(wparam) != WA_INACTIVE) {
                const WindowId focus = get_focus();
                // Focus already on the window or on one of its children stays put. Since
                // activate() sets m_active before sending this message, set_focus() normally finds
                // the window active and does not activate it a second time.
                if (focus != window && !is_child(window, focus)) {
                    set_focus(window);
                }
            }
            return 0;
        case WM_CLOSE:
            destroy_window(window);
            return 0;
        case WM_PAINT:
            // A paint nobody handled still has to empty the update box, or the window would go on
            // counting as in need of painting.
            validate_rect(window, std::nullopt);
            return 0;
        case WM_SETTEXT: {
            std::lock_guard<std::mutex> guard(wm.m_mutex);
            WindowRecord* w = wm.find(window);
            if (w == nullptr) {
                return 0;
            }
            const auto* text = reinterpret_cast<const wchar_t*>(lparam);
            w->title = text == nullptr ? std::wstring{} : std::wstring{text};
            return 1;
        }
        case WM_GETTEXT: {
            const std::wstring title = get_window_text(window);
            auto* buffer = reinterpret_cast<wchar_t*>(lparam);
            // There must be room for at least the terminator; this test also keeps wparam - 1
            // below from wrapping round at zero.
            if (buffer == nullptr || wparam == 0) {
                return 0;
            }
            // The wparam counts characters including the terminator. For a title of 10 characters
            // and a wparam of 5, four are copied, buffer[4] gets the terminator and 4 is returned.
            const size_t n = std::min<size_t>(title.size(), wparam - 1);
            std::copy_n(title.begin(), n, buffer);
            buffer[n] = L'\0';
            return static_cast<LResult>(n);
        }
        case WM_GETTEXTLENGTH:
            // The terminator is not counted, so a buffer for WM_GETTEXT needs one character more
            // than this.
            return static_cast<LResult>(get_window_text(window).size());
        default:
            return 0;
    }
}

intptr_t get_window_data(WindowId window) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowRecord* w = wm.find(window);
    return w == nullptr ? 0 : w->data;
}

intptr_t set_window_data(WindowId window, intptr_t data) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    WindowRecord* w = wm.find(window);
    if (w == nullptr) {
        return 0;
    }
    // Hands back the former value. A 0 can therefore mean either that nothing was stored or, from
    // the test above, that the window is unknown.
    std::swap(w->data, data);
    return data;
}

}  // namespace device
