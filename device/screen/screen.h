#pragma once
// The device screen: the compositor over a backend. It tells the window system the screen size, collects
// the boxes that paint code changed, and on `compose` copies the surfaces of the visible top-level windows,
// bottom to top, over a black background into the frame, then presents the changed part.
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

    // Marks a box of the screen for the next compose (end_paint does this for painted boxes).
    void damage(const Rect& region);
    // Re-composes the whole screen: showing, hiding and moving windows are not tracked as damage yet.
    void compose();

  private:
    std::unique_ptr<ScreenBackend> m_backend;
    WindowSurface m_frame;
    Rect m_damage;
};

}  // namespace device
