#pragma once
// Which backend shows the device screen, chosen at run time so tests stay headless:
// TAMBERLIVOXEN_DISPLAY_BACKEND=memory or x11; unset, X11 when $DISPLAY is set and the display opens,
// else the memory backend. A requested X11 backend that cannot open falls back to memory (logged).
#include <memory>

#include "device/base/geometry.h"
#include "device/screen/desktop_identity.h"
#include "device/screen/screen_backend.h"

namespace device {

struct ChosenBackend {
    std::unique_ptr<ScreenBackend> backend;
    bool interactive = false;  // a person sees it (message boxes can be answered)
};

// Not `mapped`: an X11 window is made but kept off the screen until the backend's set_mapped(true). The
// identity goes to the desktop with the window.
ChosenBackend make_screen_backend(Size size, bool mapped = true, const DesktopIdentity& identity = {});

}  // namespace device
