// Routing of raw input from the backends to the owning thread's queue.
#include <cstdlib>

#include "device/base/clock.h"
#include "device/window/input.h"
#include "device/window/virtual_keys.h"
#include "device/window/window_manager.h"

namespace device {

using detail::WindowManager;
using detail::WindowRecord;

namespace {

// A second press this soon and this close is a double click.
constexpr uint64_t kDoubleClickMs = 500;
// Measured on each axis separately: a second press 4 to the right and 4 down still counts, one 5
// to the right does not.
constexpr int kDoubleClickDistance = 4;

// The caller holds m_mutex. A move replaces the last entry only if that is a move for the same
// window, so it never jumps over a press or release: down, move, move becomes down and the newer
// move, with the newer position and time.
void queue_input(WindowRecord& w, Message m, bool merge_moves) {
    auto& input = w.queue->input;
    if (merge_moves && !input.empty() && input.back().message == WM_MOUSEMOVE &&
        input.back().window == m.window) {
        input.back() = m;
    } else {
        input.push_back(m);
    }
    w.queue->wake.notify_all();
}

}  // namespace

void deliver_pen(PenAction action, Point screen_point) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    if (action == PenAction::Down) {
        // Updated before a target is sought, so a release over empty screen or a disabled window
        // still ends the pressed state.
        wm.m_pen.down = true;
    } else if (action == PenAction::Up) {
        wm.m_pen.down = false;
    }
    // A capture takes the pen wherever it is; only without one does the position decide.
    const WindowId target = wm.m_capture ? wm.m_capture : detail::hit_test(wm, screen_point);
    WindowRecord* w = wm.find(target);
    if (w == nullptr || !w->queue->alive || !wm.enabled_chain(target)) {
        return;  // nobody there, or a disabled window: the pen does nothing
    }
    const Rect r = wm.screen_rect(target);
    // With a capture the pen may be outside the target, so these coordinates can be negative or
    // exceed its size.
    const Point client{screen_point.x - r.left, screen_point.y - r.top};
    Message m;
    m.window = target;
    m.lparam = point_to_lparam(client);
    m.point = screen_point;
    m.time = Clock::tick_count();
    // The flag was updated above, so a press carries MK_LBUTTON and a release does not.
    m.wparam = wm.m_pen.down ? MK_LBUTTON : 0;
    switch (action) {
        case PenAction::Down: {
            const uint64_t now = Clock::now_ms();
            // The window class must ask for double clicks, and the previous press must have hit
            // the same window, close by and in time. A press following a double click starts
            // afresh: presses at 0, 200 and 400 ms give down, double click, down.
            const bool is_double =
                (w->class_style & CS_DBLCLKS) != 0 && !wm.m_pen.last_down_was_double &&
                wm.m_pen.last_down_window == target && now - wm.m_pen.last_down_ms <= kDoubleClickMs &&
                std::abs(screen_point.x - wm.m_pen.last_down_point.x) <= kDoubleClickDistance &&
                std::abs(screen_point.y - wm.m_pen.last_down_point.y) <= kDoubleClickDistance;
            m.message = is_double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
            wm.m_pen.last_down_window = target;
            wm.m_pen.last_down_point = screen_point;
            wm.m_pen.last_down_ms = now;
            wm.m_pen.last_down_was_double = is_double;
            break;
        }
        case PenAction::Move:
            m.message = WM_MOUSEMOVE;
            break;
        case PenAction::Up:
            m.message = WM_LBUTTONUP;
            break;
    }
    queue_input(*w, m, action == PenAction::Move);
}

void deliver_wheel(Point screen_point, int notches) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowId target = wm.m_capture ? wm.m_capture : detail::hit_test(wm, screen_point);
    WindowRecord* w = wm.find(target);
    if (w == nullptr || !w->queue->alive || !wm.enabled_chain(target) || notches == 0) {
        return;
    }
    Message m;
    m.window = target;
    m.message = WM_MOUSEWHEEL;
    // Going through int16_t and uint16_t keeps the sign in 16 bits. With WHEEL_DELTA at its usual
    // 120, one notch back is -120, or 0xFF88, and lands in the high word without spilling into the
    // bits above it.
    const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * WHEEL_DELTA));
    m.wparam = static_cast<WParam>(delta) << 16 | (wm.m_pen.down ? MK_LBUTTON : 0);
    // The wheel message carries screen coordinates here, unlike the pen messages with their client
    // coordinates.
    m.lparam = point_to_lparam(screen_point);
    m.point = screen_point;
    m.time = Clock::tick_count();
    queue_input(*w, m, false);
}

void deliver_key(KeyAction action, uint32_t virtual_key, uint32_t character) {
    auto& wm = WindowManager::the();
    detail::Lock lock(wm.m_mutex);
    // Hardware buttons and shell keys get the first look. A key they take reaches no window and
    // does not change m_keys_held.
    if (detail::route_hardware_button(wm, action == KeyAction::Down, virtual_key, lock) ||
        detail::route_shell_key(wm, action == KeyAction::Down, virtual_key, lock)) {
        return;
    }
    // Has to be read before the set changes, since after the insert a first press looks the same
    // as a repeated one. The set is kept up even when no window can take the key.
    const bool was_down = wm.m_keys_held.count(virtual_key) != 0;
    if (action == KeyAction::Down) {
        wm.m_keys_held.insert(virtual_key);
    } else {
        wm.m_keys_held.erase(virtual_key);
    }
    // Without a focus window the keys go to the active one.
    const WindowId target = wm.m_focus ? wm.m_focus : wm.m_active;
    WindowRecord* w = wm.find(target);
    if (w == nullptr || !w->queue->alive || !wm.enabled_chain(target)) {
        return;
    }
    // Keys with Alt held (and Alt itself) are system keys, as on the handheld.
    const bool alt = wm.m_keys_held.count(VK_MENU) != 0 || virtual_key == VK_MENU;
    Message m;
    m.window = target;
    // When Alt itself is released it has already left m_keys_held; the comparison with virtual_key
    // is what still makes that a WM_SYSKEYUP.
    if (alt) {
        m.message = action == KeyAction::Down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    } else {
        m.message = action == KeyAction::Down ? WM_KEYDOWN : WM_KEYUP;
    }
    m.wparam = virtual_key;
    // Repeat count 1; bit 29: Alt held; bit 30: the key was down before; bit 31: released.
    uint32_t flags = 1;
    if (alt && action == KeyAction::Down) {
        flags |= 1u << 29;
    }
    // Without Alt, a first press gives 0x00000001, a repeat while held 0x40000001 and the release
    // 0xC0000001. A release sets this bit even if its press was never seen.
    if (was_down || action == KeyAction::Up) {
        flags |= 1u << 30;
    }
    if (action == KeyAction::Up) {
        flags |= 1u << 31;
    }
    m.lparam = static_cast<LParam>(flags);
    // The character rides along with the press; a release carries none.
    m.character = action == KeyAction::Down ? character : 0;
    m.time = Clock::tick_count();
    queue_input(*w, m, false);
}

// Queues text directly as WM_CHAR, with no key messages around it and no change to m_keys_held. A
// zero character is dropped, and the lparam of 1 stands for a single repetition.
void deliver_character(uint32_t character) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const WindowId target = wm.m_focus ? wm.m_focus : wm.m_active;
    WindowRecord* w = wm.find(target);
    if (w == nullptr || !w->queue->alive || !wm.enabled_chain(target) || character == 0) {
        return;
    }
    Message m;
    m.window = target;
    m.message = WM_CHAR;
    m.wparam = character;
    m.lparam = 1;
    m.time = Clock::tick_count();
    queue_input(*w, m, false);
}

}  // namespace device
