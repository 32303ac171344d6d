// The shell's message box: a window in the middle of the screen with the caption, the text broken into
// lines at line feeds and at the box's width, and an OK button. It runs its own loop, which ends only
// when the box is answered (never on another loop's WM_USER+33, which stays for the loops it belongs to).
#include <algorithm>
#include <map>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/shell/shell.h"
#include "device/shell/shell_popups.h"
#include "device/shell/shell_style.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"

namespace device {
namespace {

// The window's state lives on the stack of shell_message_box_here for as long as the box is open.
// Its layout is worked out once, before the window exists, and painting and hit testing only read
// it.
struct Box {
    std::wstring caption;
    std::vector<std::wstring> lines;
    Rect ok;  // client coordinates
    bool answered = false;
};

// Each open box points at its own Box, so a box opened while another is up keeps separate state.
// An entry is valid only while the shell_message_box_here call that added it is running.
std::map<WindowId, Box*> g_boxes;

// Empty text gives one empty line, and text ending in a line feed gives an empty last line,
// because the loop still runs when `start` equals the size.
std::vector<std::wstring> break_lines(const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        std::wstring rest = text.substr(start, end - start);
        // A single character is accepted even when it is wider than the box; without the size test
        // the loop could never end.
        while (shell_style::text_width(rest) > width && rest.size() > 1) {
            size_t cut = rest.size();
            while (cut > 1 && shell_style::text_width(rest.substr(0, cut)) > width) {
                --cut;
            }
            // The search includes position `cut`, so a blank just behind the fitting part counts:
            // for "abc def" with cut 3 the blank at 3 is found, giving "abc" and then "def". A
            // blank at position 0 is passed over, since cutting there would add an empty line.
            // Without a usable blank the word itself is split at `cut`.
            const size_t blank = rest.rfind(L' ', cut);
            if (blank != std::wstring::npos && blank > 0) {
                cut = blank;
            }
            lines.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + (cut < rest.size() && rest[cut] == L' ' ? 1 : 0));
        }
        lines.push_back(rest);
        start = end + 1;
    }
    return lines;
}

// Input handlers only set `answered`; the loop in shell_message_box_here sees it after the
// dispatch and destroys the window itself. WM_CLOSE is therefore kept from the default procedure.
// Messages that arrive before the map entry exists or after it is erased get default handling.
LResult box_procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    auto it = g_boxes.find(window);
    if (it == g_boxes.end()) {
        return default_window_proc(window, message, wparam, lparam);
    }
    Box& box = *it->second;
    switch (message) {
        case WM_PAINT: {
            shell_style::ShellPaint paint(window);
            if (!paint.dc()) {
                return 0;
            }
            const Size size = paint.size();
            const int row = shell_style::row_height();
            fill_rect(paint.dc(), {0, 0, size.width, size.height}, shell_style::kWindow);
            fill_rect(paint.dc(), {0, 0, size.width, row}, shell_style::kHighlight);
            paint.text(box.caption, {row / 3, 0, size.width, row}, shell_style::kHighlightText,
                       text_format::Left | text_format::VCenter);
            // The text starts a third of a row below the caption, matching the allowance made in
            // the height calculation.
            int y = row + row / 3;
            for (const std::wstring& line : box.lines) {
                paint.text(line, {row / 3, y, size.width - row / 3, y + row}, shell_style::kText,
                           text_format::Left | text_format::VCenter);
                y += row;
            }
            fill_rect(paint.dc(), box.ok, shell_style::kFace);
            paint.frame(box.ok, shell_style::kFrame);
            paint.text(L"OK", box.ok, shell_style::kText, text_format::Center | text_format::VCenter);
            paint.frame({0, 0, size.width, size.height}, shell_style::kFrame);
            return 0;
        }
        case WM_LBUTTONUP:
            if (box.ok.contains(point_from_lparam(lparam))) {
                box.answered = true;
            }
            return 0;
        case WM_KEYDOWN:
            if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
                box.answered = true;
            }
            return 0;
        case WM_CLOSE:
            box.answered = true;
            return 0;
        default:
            return default_window_proc(window, message, wparam, lparam);
    }
}

}  // namespace

// Must run on the Shell's thread; shell_message_box sees to that. The answer is 1 on every path,
// including a failed window creation and a loop ended by a quit message.
int shell_message_box_here(WindowId owner, const std::wstring& text, const std::wstring& caption) {
    static const bool registered = register_class({"TlxShellMessageBox", box_procedure, 0});
    (void)registered;
    const Size screen = get_screen_size();
    const int row = shell_style::row_height();
    const int width = screen.width * 7 / 8;
    Box box;
    box.caption = caption;
    box.lines = break_lines(text, width - row);
    // Caption, gap, text lines, then space for the button. With a row of 18 and two lines the
    // height is 36 + 6 + 36 + 27 = 105; the text covers 24 to 60 and the button 78 to 99.
    const int height = row * 2 + row / 3 + static_cast<int>(box.lines.size()) * row + row * 3 / 2;
    box.ok = {width / 2 - row * 2, height - row * 3 / 2, width / 2 + row * 2, height - row / 3};

    CreateParams params;
    params.class_name = "TlxShellMessageBox";
    params.title = caption;
    params.style = WS_POPUP;
    params.rect = Rect::from_origin({(screen.width - width) / 2, std::max(0, (screen.height - height) / 2)},
                                    {width, std::min(height, screen.height)});
    params.parent = owner ? get_top_level(owner) : kNoWindow;
    // Remembered so that an owner that was already disabled, for instance by an outer box, is not
    // enabled when this one closes.
    const bool owner_was_enabled = params.parent && is_window_enabled(params.parent);
    const WindowId window = create_window(params);
    if (!window) {
        return 1;
    }
    g_boxes[window] = &box;
    if (owner_was_enabled) {
        enable_window(params.parent, false);
    }
    show_window(window, ShowCommand::Show);
    set_focus(window);
    refresh_shell();
    // The map entry must exist by now, because the listener may answer the box at once; the loop
    // below is then never entered.
    notify_shell_popup(ShellPopup::MessageBox, window);
    Message msg;
    while (!box.answered) {
        const int got = get_message(msg);
        if (got <= 0) {
            // This loop has taken the quit message out of the queue, so it is posted again with
            // the same exit code for the loop outside.
            if (got == 0) {
                post_quit_message(static_cast<int>(msg.wparam));
            }
            break;
        }
        translate_message(msg);
        dispatch_message(msg);
        refresh_shell();
    }
    if (owner_was_enabled) {
        enable_window(params.parent, true);
    }
    // The entry goes first, so messages sent during destruction no longer reach the Box.
    g_boxes.erase(window);
    destroy_window(window);
    if (owner_was_enabled && is_window_visible(params.parent)) {
        set_foreground_window(params.parent);
    }
    refresh_shell();
    return 1;
}

}  // namespace device
