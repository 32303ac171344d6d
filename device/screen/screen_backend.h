#pragma once
// The seam between the device screen and what shows it. A backend presents frames and delivers raw
// input (through device/window/input.h); all rules (hit testing, capture, focus, composition) live above
// it, so every backend shows the same pixels for the same input. Only `Screen` calls `present`.
#include <string>

#include "device/base/geometry.h"
#include "device/window/window_surface.h"

namespace device {

class Screen;

class ScreenBackend {
  public:
    virtual ~ScreenBackend() = default;
    virtual Size size() const = 0;
    // Whether the screen is shown on the desktop at all (a program started hidden shows it later).
    // Backends without a desktop window ignore it.
    virtual void set_mapped(bool /*mapped*/) {}
    // The title the desktop shows for the screen's window: the active window's, as the shell's title
    // strip shows it; empty, the program's own name. UI thread.
    virtual void set_title(const std::wstring& /*title*/) {}

  private:
    friend class Screen;
    // Shows `region` (screen coordinates) of the composed frame. Called on the UI thread.
    virtual void present(const WindowSurface& frame, const Rect& region) = 0;
};

}  // namespace device
