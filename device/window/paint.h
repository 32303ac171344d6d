#pragma once
// Invalidation and the paint cycle.
//
// Each window keeps an update region, held as a bounding box plus an erase request. A visible window
// with a non-empty region gets WM_PAINT (made up at the lowest priority but timers, see
// message_queue.h). Its procedure calls `begin_paint`, which sends WM_ERASEBKGND when an erase was
// asked for, hands out the window's surface with the box to repaint, and validates; `end_paint` tells the
// screen that the box changed. A WM_PAINT left to `default_window_proc` only validates, so an unpainted
// window does not loop. Showing a window or changing its size invalidates all of it; hidden windows keep
// their region but get no WM_PAINT. Children draw into the surface their parent draws into, so a
// parent's `end_paint` invalidates the part of each visible child it painted over, and paints those of
// its own thread at once: a child stays on top of its parent, and the screen never shows it painted over.
#include <functional>
#include <memory>
#include <optional>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/window/window_surface.h"

namespace device {

// nullopt: the whole window.
bool invalidate_rect(WindowId window, std::optional<Rect> rect, bool erase);
bool validate_rect(WindowId window, std::optional<Rect> rect);
// The update box in client coordinates (empty when valid).
Rect get_update_rect(WindowId window);
// Sends WM_PAINT at once when the window is visible and has something to paint.
bool update_window(WindowId window);

struct PaintInfo {
    Rect paint;          // the box to repaint, client coordinates
    bool erase = false;  // WM_ERASEBKGND was sent and answered 0
    // The top-level window's surface and where this window's client (0, 0) lies in it.
    std::shared_ptr<WindowSurface> surface;
    Point origin;
};

PaintInfo begin_paint(WindowId window);
void end_paint(WindowId window, const PaintInfo& info);

// The surface of a top-level window (made on first use at the window's size), or nullptr.
std::shared_ptr<WindowSurface> get_window_surface(WindowId top_level);

// Told (on the painting thread) of every end_paint, with the changed box in screen coordinates; the
// screen's compositor listens. One listener; an empty function removes it.
void set_damage_listener(std::function<void(const Rect&)> listener);

}  // namespace device
