/*
 * Picks the screen's backend from the environment: an X11 window when one is asked for or a
 * display is named, otherwise the in-memory screen. The in-memory screen is also the fallback when
 * X11 does not open.
 */
#include "device/screen/screen_backend_factory.h"

#include <cstdlib>
#include <string>

#include "device/base/diagnostics.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/x11/x11_screen_backend.h"

namespace device {

ChosenBackend make_screen_backend(Size size, bool mapped, const DesktopIdentity& identity) {
    const char* chosen = std::getenv("TAMBERLIVOXEN_DISPLAY_BACKEND");
    const std::string name = chosen != nullptr ? chosen : "";
    const char* display = std::getenv("DISPLAY");
    // An empty variable counts as unset, for the backend name and for DISPLAY alike. An explicit
    // "x11" is tried even without DISPLAY.
    const bool want_x11 = name == "x11" || (name.empty() && display != nullptr && *display != '\0');
    if (want_x11) {
        if (auto x11 = X11ScreenBackend::open(size, "", mapped, identity)) {
            return {std::move(x11), true};
        }
        diagnostic("screen: the X11 display did not open; the screen stays in memory");
    } else if (!name.empty() && name != "memory") {
        diagnostic("screen: unknown TAMBERLIVOXEN_DISPLAY_BACKEND \"" + name +
                   "\"; the screen stays in memory");
    }
    return {std::make_unique<MemoryScreenBackend>(size), false};
}

}  // namespace device
