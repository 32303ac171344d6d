#include "device/shell/menu.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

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

constexpr int kSeparatorHeight = 5;
constexpr int kPadding = 6;  // pixels left and right of the texts

struct MenuRecord {
    std::vector<MenuEntry> entries;
};

std::mutex g_mutex;
std::map<uint32_t, MenuRecord> g_menus;
uint32_t g_next_menu = 1;

// One menu being shown: its window, its rows (client coordinates) and the highlighted row.
struct Tracking {
    MenuId menu;
    std::vector<MenuEntry> entries;
    std::vector<Rect> rows;
    int highlight = -1;
    WindowId window;
};
std::map<WindowId, Tracking*> g_shown;

bool selectable(const MenuEntry& e) {
    return (e.flags & (MF_SEPARATOR | MF_GRAYED)) == 0;
}

// A tick in the row's left margin: a short stroke down to the right, a long one up from its end.
void paint_check(DcId dc, const Rect& row, Colour colour) {
    const int stroke = row.height() >= 32 ? 2 : 1;
    const int left = row.left + 2;
    const int bottom = (row.top + row.bottom) / 2 + 3;
    for (int k = 0; k < 3; ++k) {
        fill_rect(dc, {left + k, bottom - 3 + k, left + k + stroke, bottom - 3 + k + stroke + 1}, colour);
    }
    for (int k = 0; k < 6; ++k) {
        fill_rect(dc, {left + 3 + k, bottom - 1 - k, left + 3 + k + stroke, bottom - k + stroke}, colour);
    }
}

void paint_menu(const Tracking& t) {
    shell_style::ShellPaint paint(t.window);
    if (!paint.dc()) {
        return;
    }
    const Size size = paint.size();
    fill_rect(paint.dc(), {0, 0, size.width, size.height}, shell_style::kWindow);
    for (size_t i = 0; i < t.entries.size(); ++i) {
        const MenuEntry& e = t.entries[i];
        const Rect& r = t.rows[i];
        if (e.flags & MF_SEPARATOR) {
            if (r.bottom > r.top) {  // none at the top of a column
                fill_rect(paint.dc(), {r.left + 2, r.top + 2, r.right - 2, r.top + 3},
                          shell_style::kGrayText);
            }
            continue;
        }
        const bool lit = static_cast<int>(i) == t.highlight;
        if (lit) {
            fill_rect(paint.dc(), r, shell_style::kHighlight);
        }
        const Colour colour = (e.flags & MF_GRAYED) ? shell_style::kGrayText
                              : lit                 ? shell_style::kHighlightText
                                                    : shell_style::kText;
        const size_t tab = e.text.find(L'\t');
        const std::wstring caption = e.text.substr(0, tab);
        const Rect text_box{r.left + kPadding * 2, r.top, r.right - kPadding, r.bottom};
        paint.text(caption, text_box, colour, text_format::Left | text_format::VCenter);
        if (tab != std::wstring::npos) {
            paint.text(e.text.substr(tab + 1), text_box, colour, text_format::Right | text_format::VCenter);
        }
        if (e.flags & MF_CHECKED) {
            paint_check(paint.dc(), r, colour);
        }
        if (e.flags & MF_POPUP) {
            const int cy = (r.top + r.bottom) / 2;
            for (int k = 0; k < 4; ++k) {
                fill_rect(paint.dc(),
                          {r.right - kPadding - 4 + k, cy - 3 + k, r.right - kPadding - 3 + k, cy + 4 - k},
                          colour);
            }
        }
    }
    paint.frame({0, 0, size.width, size.height}, shell_style::kFrame);
}

LResult menu_procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    if (message == WM_PAINT) {
        auto it = g_shown.find(window);
        if (it != g_shown.end()) {
            paint_menu(*it->second);
            return 0;
        }
    }
    return default_window_proc(window, message, wparam, lparam);
}

const char* menu_class() {
    static const bool registered = register_class({"TlxShellMenu", menu_procedure, 0});
    (void)registered;
    return "TlxShellMenu";
}

int entry_width(const MenuEntry& e) {
    const size_t tab = e.text.find(L'\t');
    int width = shell_style::text_width(e.text.substr(0, tab)) + kPadding * 4;
    if (tab != std::wstring::npos) {
        width += shell_style::text_width(e.text.substr(tab + 1)) + kPadding * 2;
    }
    return width;
}

// Lays the rows out and places the window by the alignment flags, kept on the screen. Entries that
// would run off the bottom of the screen go on in another column to the right, as the platform's own
// menus do, so that a long menu on a low screen (a landscape one) keeps every entry within reach; a
// column never begins with a separator line.
Rect layout(Tracking& t, uint32_t flags, Point at) {
    const Size screen = get_screen_size();
    const int row = shell_style::row_height();
    const int room = std::max(screen.height - 2, row);  // inside the frame
    std::vector<int> widths{0};
    std::vector<size_t> column_of;
    int y = 0;
    int tallest = 0;
    for (const MenuEntry& e : t.entries) {
        const bool separator = (e.flags & MF_SEPARATOR) != 0;
        int h = separator ? kSeparatorHeight : row;
        if (y > 0 && y + h > room) {
            widths.push_back(0);
            y = 0;
        }
        if (separator && y == 0 && widths.size() > 1) {
            h = 0;
        }
        t.rows.push_back({0, 1 + y, 0, 1 + y + h});
        column_of.push_back(widths.size() - 1);
        y += h;
        tallest = std::max(tallest, y);
        if (!separator) {
            widths.back() = std::max(widths.back(), entry_width(e));
        }
    }
    std::vector<int> lefts;
    int x = 1;
    for (int& width : widths) {
        width = std::max(width, row * 3);
        lefts.push_back(x);
        x += width;
    }
    for (size_t i = 0; i < t.rows.size(); ++i) {
        t.rows[i].left = lefts[column_of[i]];
        t.rows[i].right = lefts[column_of[i]] + widths[column_of[i]];
    }
    const Size size{x + 1, std::max(tallest + 2, 3)};
    Point origin = at;
    if (flags & TPM_CENTERALIGN) {
        origin.x -= size.width / 2;
    } else if (flags & TPM_RIGHTALIGN) {
        origin.x -= size.width;
    }
    if (flags & TPM_VCENTERALIGN) {
        origin.y -= size.height / 2;
    } else if (flags & TPM_BOTTOMALIGN) {
        origin.y -= size.height;
    }
    origin.x = std::clamp(origin.x, 0, std::max(0, screen.width - size.width));
    origin.y = std::clamp(origin.y, 0, std::max(0, screen.height - size.height));
    return Rect::from_origin(origin, size);
}

int row_at(const Tracking& t, Point screen_point) {
    const Point p = screen_to_client(t.window, screen_point);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        if (t.rows[i].contains(p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void set_highlight(Tracking& t, int row) {
    if (row != t.highlight) {
        t.highlight = row;
        invalidate_rect(t.window, std::nullopt, false);
    }
}

void step_highlight(Tracking& t, int direction) {
    const int n = static_cast<int>(t.entries.size());
    // Without a highlight, Down starts at the first row and Up at the last.
    int row = t.highlight >= 0 ? t.highlight : direction > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        row = (row + direction + n) % n;
        if (selectable(t.entries[row])) {
            set_highlight(t, row);
            return;
        }
    }
}

uint32_t run_tracking(MenuId menu, uint32_t flags, Point at, WindowId owner);

// The answer of choosing a row: its command, or what its sub-menu answers (0 when that is cancelled).
uint32_t choose(Tracking& t, int row, WindowId owner) {
    const MenuEntry& e = t.entries[row];
    if (!(e.flags & MF_POPUP)) {
        return e.command;
    }
    send_message(owner, WM_INITMENUPOPUP, e.submenu.value, row);
    const Rect r = t.rows[row];
    const Point at = client_to_screen(t.window, {r.right, r.top});
    const uint32_t chosen = run_tracking(e.submenu, TPM_RETURNCMD, at, owner);
    set_capture(t.window);
    return chosen;
}

// One run of a shown menu's loop: where the pen went down, what was chosen and whether the run is over.
struct MenuRun {
    Tracking& t;
    WindowId owner;
    uint32_t chosen = 0;
    bool done = false;
    int pressed = -1;  // the row the pen went down on; -1 while it is up or went down on no row
};

// A message's part in the menu's loop.
using MenuStep = void (*)(MenuRun& run, Message& msg);

// Chooses a row: the run ends with its command, or with what its sub-menu chose; a sub-menu cancelled
// leaves this menu open.
void choose_row(MenuRun& run, int row) {
    run.chosen = choose(run.t, row, run.owner);
    run.done = run.chosen != 0 || !(run.t.entries[row].flags & MF_POPUP);
}

void highlight_selectable(Tracking& t, int row) {
    set_highlight(t, row >= 0 && selectable(t.entries[row]) ? row : -1);
}

void on_press(MenuRun& run, Message& msg) {
    if (!get_window_rect(run.t.window).contains(msg.point)) {
        run.done = true;  // a press outside cancels
        return;
    }
    run.pressed = row_at(run.t, msg.point);
    highlight_selectable(run.t, run.pressed);
}

void on_move(MenuRun& run, Message& msg) {
    const int row = row_at(run.t, msg.point);
    if (run.pressed >= 0) {
        highlight_selectable(run.t, row);
    }
}

void on_release(MenuRun& run, Message& msg) {
    const int row = row_at(run.t, msg.point);
    if (run.pressed >= 0 && row >= 0 && selectable(run.t.entries[row])) {
        choose_row(run, row);
    }
    run.pressed = -1;
}

void on_key(MenuRun& run, Message& msg) {
    if (msg.wparam == VK_DOWN) {
        step_highlight(run.t, 1);
    } else if (msg.wparam == VK_UP) {
        step_highlight(run.t, -1);
    } else if (msg.wparam == VK_ESCAPE) {
        run.done = true;
    } else if (msg.wparam == VK_RETURN && run.t.highlight >= 0) {
        choose_row(run, run.t.highlight);
    }
}

// Key releases and characters while the menu is shown are the menu's own.
void keep(MenuRun&, Message&) {}

void on_capture_changed(MenuRun& run, Message& msg) {
    dispatch_message(msg);
    if (msg.window == run.t.window && window_from_param(msg.lparam) != run.t.window) {
        run.done = true;  // someone else took the pen
    }
}

void pass_on(MenuRun&, Message& msg) {
    translate_message(msg);
    dispatch_message(msg);
}

// The messages the menu's loop answers itself; every other one goes on to its window.
MenuStep step_of(uint32_t message) {
    static const std::vector<std::pair<uint32_t, MenuStep>> steps{
        {WM_LBUTTONDOWN, &on_press},
        {WM_LBUTTONDBLCLK, &on_press},
        {WM_MOUSEMOVE, &on_move},
        {WM_LBUTTONUP, &on_release},
        {WM_KEYDOWN, &on_key},
        {WM_SYSKEYDOWN, &on_key},
        {WM_KEYUP, &keep},
        {WM_SYSKEYUP, &keep},
        {WM_CHAR, &keep},
        {WM_SYSCHAR, &keep},
        {WM_CAPTURECHANGED, &on_capture_changed},
    };
    for (const auto& [handled, step] : steps) {
        if (handled == message) {
            return step;
        }
    }
    return &pass_on;
}

// Someone else took the pen, or the menu's owner closed meanwhile (hidden, or gone and the menu with it):
// the program ending on a signal must not wait for a tap on a menu of a closed form.
bool menu_lost(const MenuRun& run) {
    return !is_window(run.t.window) || get_capture() != run.t.window ||
           (run.owner && !is_window_visible(run.owner));
}

// Creates and shows the menu's window, placed by the alignment flags.
bool show_menu_window(Tracking& t, uint32_t flags, Point at, WindowId owner) {
    const Rect place = layout(t, flags, at);
    CreateParams params;
    params.class_name = menu_class();
    params.style = WS_POPUP;
    params.ex_style = WS_EX_TOOLWINDOW;
    params.rect = place;
    params.parent = owner;
    t.window = create_window(params);
    if (!t.window) {
        return false;
    }
    g_shown[t.window] = &t;
    show_window(t.window, ShowCommand::ShowNoActivate);
    update_window(t.window);
    // The screen shows what the windows drew only when it is composed; this loop runs instead of the
    // form's, so it composes after every message as that loop does (else the menu never appears).
    refresh_shell();
    return true;
}

// Runs the menu's loop until a choice, a cancel or the end of the program's loop (whose quit it posts
// again for the loop outside).
void run_menu_loop(MenuRun& run) {
    Message msg;
    while (!run.done) {
        const int got = get_message(msg);
        if (got <= 0) {
            if (got == 0) {
                post_quit_message(static_cast<int>(msg.wparam));
            }
            break;
        }
        step_of(msg.message)(run, msg);
        if (!run.done && menu_lost(run)) {
            run.done = true;
        }
        refresh_shell();
    }
}

// Takes the menu's window down and gives the pen back to whoever had it before the menu.
void close_menu_window(Tracking& t, WindowId old_capture) {
    g_shown.erase(t.window);
    if (get_capture() == t.window) {
        release_capture();
        if (old_capture && is_window(old_capture) && old_capture != t.window) {
            set_capture(old_capture);
        }
    }
    destroy_window(t.window);
    refresh_shell();
}

uint32_t run_tracking(MenuId menu, uint32_t flags, Point at, WindowId owner) {
    Tracking t;
    t.menu = menu;
    t.entries = get_menu_entries(menu);
    if (!show_menu_window(t, flags, at, owner)) {
        return 0;
    }
    const WindowId old_capture = get_capture();
    set_capture(t.window);
    notify_shell_popup(ShellPopup::Menu, t.window);
    MenuRun run{t, owner};
    run_menu_loop(run);
    close_menu_window(t, old_capture);
    return run.chosen;
}

}  // namespace

MenuId create_popup_menu() {
    std::lock_guard lock(g_mutex);
    const uint32_t id = g_next_menu++;
    g_menus[id] = {};
    return MenuId{id};
}

bool destroy_menu(MenuId menu) {
    std::vector<MenuEntry> entries;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_menus.find(menu.value);
        if (it == g_menus.end()) {
            return false;
        }
        entries = std::move(it->second.entries);
        g_menus.erase(it);
    }
    for (const MenuEntry& e : entries) {
        if (e.flags & MF_POPUP) {
            destroy_menu(e.submenu);
        }
    }
    return true;
}

bool append_menu(MenuId menu, uint32_t flags, uintptr_t id_or_menu, const std::wstring& text) {
    std::lock_guard lock(g_mutex);
    auto it = g_menus.find(menu.value);
    if (it == g_menus.end()) {
        return false;
    }
    MenuEntry e;
    e.flags = flags;
    if (flags & MF_POPUP) {
        e.submenu = MenuId{static_cast<uint32_t>(id_or_menu)};
    } else {
        e.command = static_cast<uint32_t>(id_or_menu);
    }
    e.text = text;
    it->second.entries.push_back(std::move(e));
    return true;
}

bool clear_menu(MenuId menu) {
    std::vector<MenuEntry> entries;
    {
        std::lock_guard lock(g_mutex);
        auto it = g_menus.find(menu.value);
        if (it == g_menus.end()) {
            return false;
        }
        entries = std::move(it->second.entries);
        it->second.entries.clear();
    }
    for (const MenuEntry& e : entries) {
        if (e.flags & MF_POPUP) {
            destroy_menu(e.submenu);
        }
    }
    return true;
}

std::vector<MenuEntry> get_menu_entries(MenuId menu) {
    std::lock_guard lock(g_mutex);
    auto it = g_menus.find(menu.value);
    return it == g_menus.end() ? std::vector<MenuEntry>{} : it->second.entries;
}

uint32_t track_popup_menu(MenuId menu, uint32_t flags, Point screen_point, WindowId owner) {
    {
        std::lock_guard lock(g_mutex);
        if (!g_menus.count(menu.value)) {
            return 0;
        }
    }
    const uint32_t chosen = run_tracking(menu, flags, screen_point, owner);
    if (flags & TPM_RETURNCMD) {
        return chosen;
    }
    if (chosen != 0) {
        post_message(owner, WM_COMMAND, chosen, 0);
        return 1;
    }
    return 0;
}

Rect popup_menu_item_rect(WindowId menu_window, int position) {
    auto it = g_shown.find(menu_window);
    if (it == g_shown.end() || position < 0 || position >= static_cast<int>(it->second->rows.size())) {
        return {};
    }
    const Rect r = it->second->rows[position];
    const Point o = client_to_screen(menu_window, {0, 0});
    return r.offset(o.x, o.y);
}

std::vector<MenuEntry> popup_menu_entries(WindowId menu_window) {
    auto it = g_shown.find(menu_window);
    return it == g_shown.end() ? std::vector<MenuEntry>{} : it->second->entries;
}

}  // namespace device
