// Tap-and-hold: a short wait on the pen messages of one window, on the device clock. The wait looks at
// the queue without taking from it, so a press that turns out not to be a hold leaves its messages for
// the window as if nobody had looked.
#include <cstdlib>
#include <mutex>
#include <optional>

#include "device/base/clock.h"
#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "device/window/window_manager.h"

namespace device {
namespace {

constexpr int kToleranceScale1 = 3;  // pixels a held pen may wander at scale 1
constexpr uintptr_t kHoldTimer = 0x7FFF0A11;

std::mutex g_instant_mutex;
std::optional<Point> g_instant;

// True when the press at this screen point was marked as an instant gesture; the mark is used up.
bool take_instant(Point screen_point) {
    std::lock_guard lock(g_instant_mutex);
    const bool instant = g_instant && *g_instant == screen_point;
    g_instant.reset();
    return instant;
}

int tolerance() {
    return get_screen_size().width >= 480 ? kToleranceScale1 * 2 : kToleranceScale1;
}

// Sleeps until the queue has news or the hold timer falls due.
void wait_for_pen(WindowId window) {
    auto& wm = detail::WindowManager::the();
    detail::Lock lock(wm.m_mutex);
    auto queue = wm.current_queue(lock);
    if (!queue->input.empty() || !queue->posted.empty() || !queue->sent.empty()) {
        return;
    }
    wm.wait(*queue, detail::Filter{window, WM_TIMER, WM_TIMER}, lock);
}

}  // namespace

void mark_instant_gesture(Point screen_point) {
    std::lock_guard lock(g_instant_mutex);
    g_instant = screen_point;
}

int recognize_gesture(WindowId window, Point client_point) {
    if (!is_window(window)) {
        return 0;
    }
    const uint64_t deadline = Clock::now_ms() + kGestureHoldMs;
    const bool instant = take_instant(client_to_screen(window, client_point));
    set_timer(window, kHoldTimer, kGestureHoldMs);
    const int slack = tolerance();
    int answer = instant ? kGestureContextMenu : 0;
    while (!instant) {
        Message msg;
        if (peek_message(msg, window, WM_MOUSEMOVE, WM_LBUTTONUP, PeekMode::Keep)) {
            if (msg.message == WM_MOUSEMOVE) {
                const Point p = point_from_lparam(msg.lparam);
                if (std::abs(p.x - client_point.x) > slack || std::abs(p.y - client_point.y) > slack) {
                    break;  // moved: a drag, not a hold
                }
                peek_message(msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PeekMode::Remove);
                continue;
            }
            break;  // lifted (or pressed again) before the hold time
        }
        if (Clock::now_ms() >= deadline) {
            answer = kGestureContextMenu;
            break;
        }
        wait_for_pen(window);
    }
    kill_timer(window, kHoldTimer);
    if (answer != kGestureContextMenu) {
        return 0;
    }
    // Swallow the pen until it is lifted, so the hold gives no tap of its own.
    Message msg;
    for (;;) {
        const int got = get_message(msg, window, WM_MOUSEMOVE, WM_LBUTTONUP);
        if (got == 0) {
            post_quit_message(static_cast<int>(msg.wparam));  // an outer loop's: hand it back
        }
        if (got <= 0 || msg.message == WM_LBUTTONUP) {
            break;
        }
    }
    return answer;
}

}  // namespace device
