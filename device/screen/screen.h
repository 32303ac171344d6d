#pragma once
// The device screen: the compositor over a backend. It tells the window system the screen size, collects
// the boxes that paint code changed, and on `compose` copies the surfaces of the visible top-level windows,
// bottom to top, over a black background into the frame, then presents only the changed box. While the
// display is switched off (device/window/display_power.h) the frame stays black.
// One Screen at a time; UI thread only.
#include <memory>

#include "device/base/geometry.h"
#include "device/screen/screen_backend.h"
#include "device/window/window_surface.h"

namespace device {

class Screen {
  public:
    explicit Screen(std::unique_ptr<ScreenBackend> backend);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    Size size() const { return m_frame.size(); }
    const WindowSurface& frame() const { return m_frame; }
    ScreenBackend& backend() { return *m_backend; }

    // Marks a box of the screen for the next compose. The window system does this for painted boxes and
    // for windows shown, hidden, moved or destroyed.
    void damage(const Rect& region);
    bool is_damaged() const { return !m_damage.is_empty(); }
    // Re-composes the damaged box and presents it; nothing when nothing changed.
    void compose();

  private:
    std::unique_ptr<ScreenBackend> m_backend;
    WindowSurface m_frame;
    Rect m_damage;
};

}  // namespace device
