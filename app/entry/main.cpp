// The executable: --help and --version, the hand-over to a running instance, else the device screen (an
// X11 window of the handheld's screen, or the in-memory screen when asked for), the shell's strips on
// it, then the program itself.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/main_form/main_form.h"
#include "app/program/program_entry.h"
#include "app/program/program_usage.h"
#include "device/base/clock.h"
#include "device/base/platform.h"
#include "device/base/text_encoding.h"
#include "device/gdi/surface_png.h"
#include "device/screen/screen.h"
#include "device/screen/screen_backend_factory.h"
#include "device/screen/screen_size.h"
#include "device/shell/shell.h"
#include "device/system/closing_signals.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "foundation/application.h"
#include "foundation/path_macros.h"
#include "skinner/forms/closing_request.h"
#include "skinner/forms/message_loop.h"

namespace {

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
            // A message of the start (an unreadable settings file) is answered as its button would.
            if (skinner::Form* modal = skinner::Form::get_modal_form(); modal != nullptr && modal != shown) {
                modal->close();
            }
            shown->close();
        }
        return device::LResult{0};
    });
    device::set_timer(window, 1, 500);
}

// Ctrl-C and the session's SIGTERM end every message loop as Cancel would, whatever form or menu is
// open, and the program closes as after Exit, saving the settings (closing_request.h).
std::atomic<uint32_t> g_closing_window{0};

void on_closing_signal(int signal) {
    const device::WindowId window{g_closing_window.load()};
    if (!window || !skinner::ClosingRequest::request(window)) {
        std::_Exit(128 + signal);  // before the program has begun, or once it is over: nothing to save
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

// The window's class ties it to the desktop entry (StartupWMClass=Tamberlivoxen); its icon is the one
// the build draws for the icon theme, at the sizes window managers and task bars ask for.
device::DesktopIdentity desktop_identity(bool headless) {
    device::DesktopIdentity identity;
    if (headless) {
        return identity;  // no desktop sees the window
    }
    std::vector<std::string> icons;
    for (const int size : {16, 32, 48, 64}) {
        const std::wstring side = std::to_wstring(size);
        icons.push_back(device::encode_file_name(expand_path_macros(
            L"%app_path%/icons/hicolor/" + side + L"x" + side + L"/apps/tamberlivoxen.png")));
    }
    identity.icons = device::read_icon_files(icons);
    return identity;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = answer_help_or_version(argc, argv, stdout)) {
        return *answered;
    }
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
    device::ChosenBackend chosen = device::make_screen_backend(
        device::configured_screen_size(), command_line != kHideArgument, desktop_identity(headless_asked()));
    if (!chosen.interactive && !headless_asked()) {
        // A scheduled recording must not be lost because the session's display went away.
        if (command_line != kRunAtTimeArgument) {
            std::fprintf(stderr,
                         "tamberlivoxen: no X display (DISPLAY is not set or does not open). Start it in a "
                         "desktop session, or without a window with TAMBERLIVOXEN_DISPLAY_BACKEND=memory.\n");
            return 1;
        }
        std::fprintf(stderr, "tamberlivoxen: no X display; the scheduled recording runs without a window.\n");
    }
    screen.emplace(std::move(chosen.backend));
    shell.emplace(*screen, chosen.interactive);
    g_screen = &*screen;
    g_headless = !chosen.interactive;
    const skinner::ClosingRequest closing_request;
    g_closing_window = closing_request.window().value;
    set_started_hook(on_started);
    return run_program(command_line);
}
