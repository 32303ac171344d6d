// The executable: the hand-over to a running instance, else the device screen (an X11 window of the
// handheld's screen, or the in-memory screen when there is no display), the shell's strips on it, then
// the program itself.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/main_form/main_form.h"
#include "app/program/program_entry.h"
#include "device/base/clock.h"
#include "device/base/platform.h"
#include "device/gdi/surface_png.h"
#include "device/screen/screen.h"
#include "device/screen/screen_backend_factory.h"
#include "device/shell/shell.h"
#include "device/system/closing_signals.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "foundation/application.h"
#include "skinner/forms/message_loop.h"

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

// TAMBERLIVOXEN_SCREENSHOT=FILE.png: half a second after start the device screen is saved there (the
// gallery and the end-to-end tests compare it with the window); headless, the program then closes.
device::Screen* g_screen = nullptr;
bool g_headless = false;

void save_screenshot_later(MainForm& form) {
    static MainForm* shown = nullptr;
    shown = &form;
    device::register_class({"TlxScreenshot", device::default_window_proc, 0});
    device::CreateParams params;
    params.class_name = "TlxScreenshot";
    params.message_only = true;
    const device::WindowId window = device::create_window(params);
    device::set_window_proc(window, [](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
        if (m != device::WM_TIMER) {
            return device::default_window_proc(w, m, wp, lp);
        }
        device::kill_timer(w, 1);
        device::refresh_shell();
        const char* path = std::getenv("TAMBERLIVOXEN_SCREENSHOT");
        if (path == nullptr || !device::save_surface_png(g_screen->frame(), path)) {
            std::fprintf(stderr, "tamberlivoxen: the screenshot could not be saved\n");
        }
        if (g_headless) {
            shown->close();
        }
        return device::LResult{0};
    });
    device::set_timer(window, 1, 500);
}

// Ctrl-C and the session's SIGTERM close the main form as its Exit does, so the settings are saved.
std::atomic<MainForm*> g_form{nullptr};

void on_closing_signal(int signal) {
    if (MainForm* form = g_form.load()) {
        device::post_message(form->get_window(), device::WM_CLOSE, 0, 0);
    } else {
        std::_Exit(128 + signal);  // before the form exists there is nothing to save
    }
}

// TAMBERLIVOXEN_TIMING set: the time from the process's start to the main form's first paint on the
// screen goes to standard error (the start-up benchmark reads it).
const uint64_t g_process_start_ms = device::Clock::now_ms();

void report_first_paint() {
    skinner::pump_messages();
    device::refresh_shell();
    const auto ms = static_cast<unsigned long long>(device::Clock::now_ms() - g_process_start_ms);
    std::fprintf(stderr, "tamberlivoxen: first paint after %llu ms\n", ms);
}

void on_started(MainForm& form) {
    g_form = &form;
    if (std::getenv("TAMBERLIVOXEN_TIMING") != nullptr) {
        report_first_paint();
    }
    if (std::getenv("TAMBERLIVOXEN_SCREENSHOT") != nullptr) {
        save_screenshot_later(form);
    }
}

// TAMBERLIVOXEN_PLATFORM chooses the handheld once, before any part of the program asks: pocketpc (the
// default), softkeys (a Pocket PC with two soft keys for its menu bar) or smartphone.
void choose_platform() {
    bool unrecognised = false;
    device::choose_platform(device::configured_platform(&unrecognised));
    if (unrecognised) {
        std::fprintf(
            stderr,
            "tamberlivoxen: TAMBERLIVOXEN_PLATFORM=\"%s\" is none of pocketpc, softkeys, smartphone; "
            "running as a Pocket PC\n",
            std::getenv("TAMBERLIVOXEN_PLATFORM"));
    }
}

bool headless_asked() {
    const char* backend = std::getenv("TAMBERLIVOXEN_DISPLAY_BACKEND");
    return backend != nullptr && std::string(backend) == "memory";
}

}  // namespace

int main(int argc, char** argv) {
    choose_platform();
    const std::wstring command_line = os::command_line_from_arguments(argc, argv);
    device::ClosingSignals closing(on_closing_signal);
    // Made after the hand-over, which needs no display, and gone after the application object.
    std::optional<device::Screen> screen;
    std::optional<device::Shell> shell;
    os::Application application(nullptr, kApplicationName);
    if (int code = 0; hand_over_to_running_instance(application, command_line, code)) {
        return code;
    }
    // "-hide" keeps the window unmapped from the start until something shows the main form.
    device::ChosenBackend chosen = device::make_screen_backend(screen_size(), command_line != kHideArgument);
    if (!chosen.interactive && !headless_asked()) {
        std::fprintf(stderr,
                     "tamberlivoxen: no X display (DISPLAY is not set or does not open); running headless. "
                     "Start it in a window with DISPLAY set, or headless with "
                     "TAMBERLIVOXEN_DISPLAY_BACKEND=memory.\n");
    }
    screen.emplace(std::move(chosen.backend));
    shell.emplace(*screen, chosen.interactive);
    g_screen = &*screen;
    g_headless = !chosen.interactive;
    set_started_hook(on_started);
    const int code = run_program(command_line);
    g_form = nullptr;
    return code;
}
