/*
 * Keeps the title strip in step with the foreground window and brings message boxes to the UI
 * thread. The state sits in file-level variables because the window procedures and free functions
 * need it without a Shell object; the constructor sets it up and the destructor clears the Shell
 * and host entries. Shell::refresh compares the live window, title and Done state with what was
 * last shown, repaints on a difference and then composes the screen. Calls from other threads
 * travel as a message to a hidden host window.
 */
#include "device/shell/shell.h"

#include <map>
#include <thread>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/screen/screen.h"
#include "device/shell/shell_style.h"
#include "device/system/message_box.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/window.h"

namespace device {
namespace {

// Set for the lifetime of the Shell; null makes refresh_shell and shell_message_box return without
// doing anything.
Shell* g_shell = nullptr;
std::thread::id g_shell_thread;
// One window at a time holds the Done button, and the latest request wins. The id may outlive its
// window, hence the is_window test before a tap is forwarded.
WindowId g_done_window;
WindowId g_host;
std::map<WindowId, bool> g_sip_requests;

// What the title strip shows now.
WindowId g_shown_active;
std::wstring g_shown_title;
bool g_shown_done = false;

constexpr uint32_t kHostMessageBox = WM_USER + 0x100;

// Lives on the asking thread's stack; the pointer stays valid because send_message returns only
// after the host has answered.
struct BoxRequest {
    WindowId owner;
    std::wstring text;
    std::wstring caption;
};

// The strip lies at the screen's origin, so these client coordinates are screen coordinates too.
// For a width of 240 and a strip of 24 the result is {192, 0, 240, 24}.
Rect done_rect_client() {
    const int h = shell_style::strip_height();
    const int w = get_screen_size().width;
    return {w - h * 2, 0, w, h};
}

LResult title_procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    switch (message) {
        case WM_PAINT: {
            shell_style::ShellPaint paint(window);
            if (!paint.dc()) {
                return 0;
            }
            const Size size = paint.size();
            fill_rect(paint.dc(), {0, 0, size.width, size.height}, shell_style::kHighlight);
            const int pad = size.height / 4;
            Rect text_box{pad, 0, size.width - pad, size.height};
            if (g_shown_done) {
                const Rect done = done_rect_client();
                paint.frame(done, shell_style::kHighlightText);
                paint.text(L"ok", done, shell_style::kHighlightText,
                           text_format::Center | text_format::VCenter);
                text_box.right = done.left - pad;
            }
            paint.text(g_shown_title, text_box, shell_style::kHighlightText,
                       text_format::Left | text_format::VCenter);
            return 0;
        }
        case WM_LBUTTONUP:
            // The test uses the state last painted, so a tap counts only where the button is
            // visible.
            if (g_shown_done && done_rect_client().contains(point_from_lparam(lparam)) &&
                is_window(g_done_window)) {
                // Posted, not sent, so the window handles it from its message loop and not inside
                // the strip's procedure.
                post_message(g_done_window, WM_COMMAND, 1, 0);  // IDOK
            }
            return 0;
        default:
            return default_window_proc(window, message, wparam, lparam);
    }
}

// Runs on the thread that created the host, so shell_message_box takes its direct branch here and
// its result becomes the sender's answer.
LResult host_procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == kHostMessageBox) {
        const auto* request = reinterpret_cast<const BoxRequest*>(lparam);
        return shell_message_box(request->owner, request->text, request->caption);
    }
    return default_window_proc(window, message, wparam, lparam);
}

}  // namespace

Shell::Shell(Screen& screen, bool present_message_boxes) : m_screen(screen) {
    g_shell = this;
    g_shell_thread = std::this_thread::get_id();
    register_class({"TlxShellTitle", title_procedure, 0});
    register_class({"TlxShellHost", host_procedure, 0});
    CreateParams params;
    params.class_name = "TlxShellTitle";
    params.style = WS_POPUP;
    params.ex_style = WS_EX_TOOLWINDOW;
    params.rect = {0, 0, get_screen_size().width, shell_style::strip_height()};
    m_title = create_window(params);
    // Shown without activation, since the strip displays the foreground window's title and must
    // not become that window itself.
    show_window(m_title, ShowCommand::ShowNoActivate);
    CreateParams host;
    host.class_name = "TlxShellHost";
    host.message_only = true;
    m_host = create_window(host);
    g_host = m_host;
    if (present_message_boxes) {
        m_presenter.emplace([](const std::wstring& text, const std::wstring& caption) {
            shell_message_box(get_foreground_window(), text, caption);
        });
    }
    // These values outlive a Shell; left over from an earlier one, they could make refresh take
    // the new strip for up to date.
    g_shown_active = kNoWindow;
    g_shown_title.clear();
    g_shown_done = false;
    refresh();
}

// The presenter goes first, so no further box is asked for through it while the windows are being
// destroyed.
Shell::~Shell() {
    m_presenter.reset();
    destroy_window(m_host);
    g_host = kNoWindow;
    destroy_window(m_title);
    g_shell = nullptr;
}

Shell* Shell::current() {
    return g_shell;
}

void Shell::refresh() {
    const WindowId active = get_foreground_window();
    const std::wstring title = active ? get_window_text(active) : std::wstring{};
    // The first test matters: with no active window and no Done window the two ids are equal, and
    // a button would appear for nobody.
    const bool done = active && active == g_done_window;
    if (title != g_shown_title) {
        m_screen.backend().set_title(title);  // the desktop's title of the screen follows the strip's
    }
    if (active != g_shown_active || title != g_shown_title || done != g_shown_done) {
        g_shown_active = active;
        g_shown_title = title;
        g_shown_done = done;
        invalidate_rect(m_title, std::nullopt, false);
        // Paints at once, so the composition below already includes the new strip.
        update_window(m_title);
    }
    // Runs even when the strip is unchanged, because other windows may have drawn.
    m_screen.compose();
}

void refresh_shell() {
    if (g_shell != nullptr && std::this_thread::get_id() == g_shell_thread) {
        g_shell->refresh();
    }
}

// Hiding affects only the window that holds the button. The strip itself changes at the next
// refresh.
bool set_done_button(WindowId window, bool shown) {
    if (!is_window(window)) {
        return false;
    }
    if (shown) {
        g_done_window = window;
    } else if (g_done_window == window) {
        g_done_window = kNoWindow;
    }
    return true;
}

Rect done_button_rect() {
    if (!g_shown_done) {
        return {};
    }
    return done_rect_client();
}

LResult send_back_to_focus_window(uint32_t message, WParam wparam, LParam lparam) {
    const WindowId focus = get_focus();
    return focus ? send_message(focus, message, wparam, lparam) : 0;
}

namespace {
uint64_t g_navigate_back_count = 0;
}  // namespace

void navigate_back() {
    ++g_navigate_back_count;
}

uint64_t navigate_back_count() {
    return g_navigate_back_count;
}

bool get_sip_info(SipInfo& info) {
    const Size screen = get_screen_size();
    info.flags = 0;
    info.visible_desktop = {0, shell_style::strip_height(), screen.width, screen.height};
    return true;
}

bool set_sip_preference(WindowId window, bool shown) {
    if (!is_window(window)) {
        return false;
    }
    g_sip_requests[window] = shown;
    return true;
}

bool sip_requested(WindowId window) {
    auto it = g_sip_requests.find(window);
    return it != g_sip_requests.end() && it->second;
}

// Defined in message_box_window.cpp and in no header, so both signatures must be changed together.
int shell_message_box_here(WindowId owner, const std::wstring& text, const std::wstring& caption);

// Without a Shell the result is 1, the same as for an answered box, so callers cannot tell the two
// apart.
int shell_message_box(WindowId owner, const std::wstring& text, const std::wstring& caption) {
    if (g_shell == nullptr) {
        return 1;
    }
    if (std::this_thread::get_id() != g_shell_thread) {
        BoxRequest request{owner, text, caption};
        return static_cast<int>(send_message(g_host, kHostMessageBox, 0, reinterpret_cast<LParam>(&request)));
    }
    return shell_message_box_here(owner, text, caption);
}

}  // namespace device
