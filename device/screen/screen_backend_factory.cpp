#include "device/screen/screen_backend_factory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/x11/x11_screen_backend.h"

namespace device {

ChosenBackend make_screen_backend(Size size) {
    const char* chosen = std::getenv("TAMBERLIVOXEN_DISPLAY_BACKEND");
    const std::string name = chosen != nullptr ? chosen : "";
    const char* display = std::getenv("DISPLAY");
    const bool want_x11 = name == "x11" || (name.empty() && display != nullptr && *display != '\0');
    if (want_x11) {
        if (auto x11 = X11ScreenBackend::open(size)) {
            return {std::move(x11), true};
        }
        std::fprintf(stderr, "screen: the X11 display did not open; the screen stays in memory\n");
    } else if (!name.empty() && name != "memory") {
        std::fprintf(stderr,
                     "screen: unknown TAMBERLIVOXEN_DISPLAY_BACKEND \"%s\"; the screen stays in memory\n",
                     name.c_str());
    }
    return {std::make_unique<MemoryScreenBackend>(size), false};
}

}  // namespace device
