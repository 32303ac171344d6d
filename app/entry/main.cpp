// The executable: the device screen (an X11 window of the handheld's screen, or the in-memory screen
// when there is no display), the shell's strips on it, then the program itself.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program/program_entry.h"
#include "device/screen/screen.h"
#include "device/screen/screen_backend_factory.h"
#include "device/shell/shell.h"
#include "foundation/application.h"

namespace {

// 480x640 unless TAMBERLIVOXEN_SCREEN names another size as WIDTHxHEIGHT (240x320, 640x480, ...).
device::Size screen_size() {
    device::Size size{480, 640};
    if (const char* chosen = std::getenv("TAMBERLIVOXEN_SCREEN")) {
        int w = 0;
        int h = 0;
        if (std::sscanf(chosen, "%dx%d", &w, &h) == 2 && w >= 160 && h >= 160 && w <= 4096 && h <= 4096) {
            size = {w, h};
        } else {
            std::fprintf(stderr,
                         "tamberlivoxen: TAMBERLIVOXEN_SCREEN=\"%s\" is not WIDTHxHEIGHT; using 480x640\n",
                         chosen);
        }
    }
    return size;
}

bool headless_asked() {
    const char* backend = std::getenv("TAMBERLIVOXEN_DISPLAY_BACKEND");
    return backend != nullptr && std::string(backend) == "memory";
}

}  // namespace

int main(int argc, char** argv) {
    const std::wstring command_line = os::command_line_from_arguments(argc, argv);
    device::ChosenBackend chosen = device::make_screen_backend(screen_size());
    if (!chosen.interactive && !headless_asked()) {
        std::fprintf(stderr,
                     "tamberlivoxen: no X display (DISPLAY is not set or does not open); running headless. "
                     "Start it in a window with DISPLAY set, or headless with "
                     "TAMBERLIVOXEN_DISPLAY_BACKEND=memory.\n");
    }
    device::Screen screen(std::move(chosen.backend));
    device::Shell shell(screen, chosen.interactive);
    return run_program(command_line);
}
