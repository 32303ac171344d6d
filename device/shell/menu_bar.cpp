/*
 * Runs the strip along the bottom of the screen that serves one form, as a toolbar row or as two
 * soft keys. A bar is a window plus a record in `g_bars`: the public functions change the record
 * and invalidate the window, and `bar_procedure` reads it to paint, hit-test and act. Pen taps and
 * soft keys end alike in `tap_button`, which sends the owner WM_COMMAND, tracking the button's
 * menu first if it has one. Button rectangles are not stored; `layout` works them out anew for
 * painting, hit-testing and callers, so these agree. `g_bars` has no lock, so the functions here
 * belong on one thread.
 */
#include "device/shell/menu_bar.h"

#include <algorithm>
#include <map>
#include <optional>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/shell/shell_style.h"
#include "device/shell/toolbar_strip.h"
#include "device/window/hot_keys.h"
#include "device/window/message_queue.h"
#include "device/window/paint.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"

namespace device {
namespace {

// Fixed in pixels, whereas the width of a button grows with the strip height.
constexpr int kSeparatorWidth = 6;

// A toolbar lays its buttons out in a row; a soft-key bar shows its first two buttons as the left and the
// right soft key, each over half the bar.
enum class BarKind { Toolbar, SoftKeys };

struct Bar {
    WindowId owner;
    BarKind kind = BarKind::Toolbar;
    std::vector<ToolbarButton> buttons;
    // Running total over the `menu_bar_add_bitmap` calls; it is also the index the next batch
    // starts at.
    int image_count = 0;
    int image_size = 16;
    // The strip whose images the buttons name (115 or 125), 0 before one is added.
    int strip_resource = 0;
    // Index of the button drawn as pressed, -1 for none. Pen and soft keys share it, and a release
    // acts only when it matches the button pressed before.
    int pressed = -1;
};

std::map<WindowId, Bar> g_bars;

// The pointer stays good while other bars come and go (map nodes do not move), but dangles once
// WM_DESTROY erases this bar. Code that calls out to the owner must not use it afterwards.
Bar* find_bar(WindowId bar) {
    auto it = g_bars.find(bar);
    return it == g_bars.end() ? nullptr : &it->second;
}

// With a strip 26 high, an image alone takes 26 pixels, a 40-pixel text alone 40 + 13 = 53, both
// together 79, and a drop-down 6 more.
int button_width(const ToolbarButton& b) {
    if (b.style & TBSTYLE_SEP) {
        return kSeparatorWidth;
    }
    const int strip = shell_style::strip_height();
    int w = b.image >= 0 ? strip : 0;
    if (b.has_text && !b.text.empty()) {
        w += shell_style::text_width(b.text) + strip / 2;
    }
    if (b.style & TBSTYLE_DROPDOWN) {
        w += strip / 4;
    }
    // A button with neither image nor text still gets a square wide enough to tap.
    return std::max(w, strip);
}

// The positions of the buttons that are the two soft keys (-1 where there is none).
std::pair<int, int> soft_key_positions(const Bar& bar) {
    std::pair<int, int> keys{-1, -1};
    // Separators do not count: for separator, A, B, C the keys are 1 and 2, and C is no soft key
    // at all.
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        if (bar.buttons[i].style & TBSTYLE_SEP) {
            continue;
        }
        if (keys.first < 0) {
            keys.first = static_cast<int>(i);
        } else if (keys.second < 0) {
            keys.second = static_cast<int>(i);
        }
    }
    return keys;
}

std::vector<Rect> soft_key_layout(const Bar& bar) {
    // One rectangle per button, so that indexes match `bar.buttons`. Those that are not soft keys
    // keep zero width, which painting and hit-testing take as not there.
    std::vector<Rect> rects(bar.buttons.size());
    const int w = get_screen_size().width;
    const int h = shell_style::strip_height();
    const auto [left, right] = soft_key_positions(bar);
    if (left >= 0) {
        rects[static_cast<size_t>(left)] = {0, 0, w / 2, h};
    }
    if (right >= 0) {
        // On an odd width the right key gets the spare pixel: 241 splits into 0-120 and 120-241.
        rects[static_cast<size_t>(right)] = {w / 2, 0, w, h};
    }
    return rects;
}

// Client rectangles, index for index with `bar.buttons`; callers use one index for both lists, so
// separators need an entry too. Toolbar widths of 26, 6 and 26 give 0-26, 26-32 and 32-58. Nothing
// wraps or shrinks a row wider than the screen.
std::vector<Rect> layout(const Bar& bar) {
    if (bar.kind == BarKind::SoftKeys) {
        return soft_key_layout(bar);
    }
    std::vector<Rect> rects;
    int x = 0;
    const int h = shell_style::strip_height();
    for (const ToolbarButton& b : bar.buttons) {
        const int w = button_width(b);
        rects.push_back({x, 0, x + w, h});
        x += w;
    }
    return rects;
}

// The button's image from the bar's strip, centred in a strip-high square at `left`; nothing when the
// strip did not load or the index is not in it.
void paint_image(DcId dc, const Bar& bar, int image, int left, int height, Colour background,
                 std::optional<Colour> ink, int opacity) {
    const ToolbarStrip* strip = toolbar_strip(bar.strip_resource);
    // A bar that has added no images has a count of 0 and so draws none. Negative indexes are kept
    // out by the caller.
    if (strip == nullptr || image >= bar.image_count) {
        return;
    }
    PixelBuffer pixels = toolbar_image(*strip, image, background, ink, opacity);
    if (pixels.width() == 0) {
        return;
    }
    // Read before `pixels` is moved from on the next line.
    const int s = pixels.width();
    const BitmapId bitmap = create_bitmap_from(std::move(pixels));
    const DcId source = create_compatible_dc(dc);
    const BitmapId old = select_bitmap(source, bitmap);
    // A 16-pixel image in a strip 26 high lands 5 pixels in from the left and the top.
    bit_blt(dc, left + (height - s) / 2, (height - s) / 2, s, s, source, 0, 0, Rop::SrcCopy);
    // As usual with GDI, the bitmap is taken out of the DC before either is deleted.
    select_bitmap(source, old);
    delete_dc(source);
    delete_bitmap(bitmap);
}

// The indeterminate state wins over the enabled one. Painting and `tap_button` both ask here, so a
// button drawn grey is also one that does nothing.
bool is_enabled(const ToolbarButton& b) {
    return (b.state & TBSTATE_ENABLED) && !(b.state & TBSTATE_INDETERMINATE);
}

// Each soft key's text centred over its half, a hairline between the halves.
void paint_soft_keys(shell_style::ShellPaint& paint, const Bar& bar) {
    const Size size = paint.size();
    const std::vector<Rect> rects = layout(bar);
    // Runs over the middle half of the height, from 6 to 19 in a strip of 26. It is drawn before
    // the keys so that the highlight of a pressed right key, which starts on the same column,
    // covers it.
    fill_rect(paint.dc(), {size.width / 2, size.height / 4, size.width / 2 + 1, size.height * 3 / 4},
              shell_style::kFrame);
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const ToolbarButton& b = bar.buttons[i];
        const Rect& r = rects[i];
        if ((b.style & TBSTYLE_SEP) || r.width() == 0) {
            continue;
        }
        const bool pressed = static_cast<int>(i) == bar.pressed;
        if (pressed) {
            // Starting one pixel down keeps the frame line that `paint_bar` drew along the top.
            fill_rect(paint.dc(), {r.left, r.top + 1, r.right, r.bottom}, shell_style::kHighlight);
        }
        if (b.has_text && !b.text.empty()) {
            const Colour c = !is_enabled(b) ? shell_style::kGrayText
                             : pressed      ? shell_style::kHighlightText
                                            : shell_style::kText;
            const int pad = size.height / 4;
            paint.text(b.text, {r.left + pad, r.top, r.right - pad, r.bottom}, c,
                       text_format::Center | text_format::VCenter);
        }
    }
}

void paint_bar(WindowId window, const Bar& bar) {
    shell_style::ShellPaint paint(window);
    if (!paint.dc()) {
        return;
    }
    const Size size = paint.size();
    fill_rect(paint.dc(), {0, 0, size.width, size.height}, shell_style::kFace);
    fill_rect(paint.dc(), {0, 0, size.width, 1}, shell_style::kFrame);
    if (bar.kind == BarKind::SoftKeys) {
        paint_soft_keys(paint, bar);
        return;
    }
    const std::vector<Rect> rects = layout(bar);
    for (size_t i = 0; i < bar.buttons.size(); ++i) {
        const ToolbarButton& b = bar.buttons[i];
        const Rect& r = rects[i];
        if (b.style & TBSTYLE_SEP) {
            continue;
        }
        const bool enabled = is_enabled(b);
        const bool pressed = static_cast<int>(i) == bar.pressed;
        if (pressed) {
            fill_rect(paint.dc(), {r.left, r.top + 1, r.right, r.bottom}, shell_style::kHighlight);
        }
        // A text-only button is its text with a quarter strip either side (see button_width).
        int x = b.image >= 0 ? r.left + 2 : r.left + size.height / 4;
        if (b.image >= 0) {
            // Pressed: the glyph in the highlight's text colour; disabled: faded like grey text.
            paint_image(paint.dc(), bar, b.image, r.left, size.height,
                        pressed ? shell_style::kHighlight : shell_style::kFace,
                        pressed ? std::optional<Colour>(shell_style::kHighlightText) : std::nullopt,
                        enabled ? 255 : 96);
            // The text follows the image's square: 2 + 26 = 28 pixels from the button's left edge
            // in a strip of 26.
            x += size.height;
        }
        if (b.has_text && !b.text.empty()) {
            const Colour c = !enabled                             ? shell_style::kGrayText
                             : static_cast<int>(i) == bar.pressed ? shell_style::kHighlightText
                                                                  : shell_style::kText;
            paint.text(b.text, {x, r.top, r.right, r.bottom}, c, text_format::Left | text_format::VCenter);
        }
    }
}

// The button under a client point, or -1 over a separator or empty space. Disabled buttons are
// found too: they show pressed, and `tap_button` turns them down.
int button_at(const Bar& bar, Point client) {
    const std::vector<Rect> rects = layout(bar);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].width() > 0 && rects[i].contains(client) && !(bar.buttons[i].style & TBSTYLE_SEP)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Carries out a button, whether it came from the pen or a key. A stale window or index is ignored,
// as the owner may have changed the bar in between.
void tap_button(WindowId window, int index) {
    Bar* bar = find_bar(window);
    if (bar == nullptr || index < 0 || index >= static_cast<int>(bar->buttons.size())) {
        return;
    }
    // A copy, because the messages sent below run the owner's code, which may edit the buttons or
    // destroy the bar. After the first send only copies, the window id and the index are used, not
    // `bar`.
    const ToolbarButton b = bar->buttons[index];
    const WindowId owner = bar->owner;
    // The right soft key's menu opens towards the screen's middle, from the key's right edge.
    const bool right_soft_key = bar->kind == BarKind::SoftKeys && soft_key_positions(*bar).second == index;
    if (!is_enabled(b)) {
        return;
    }
    if (!(b.style & TBSTYLE_DROPDOWN)) {
        send_message(owner, WM_COMMAND, b.command, 0);
        return;
    }
    // Sent before the menu is tracked so that the owner can still fill or change it; its entries
    // are read only when tracking starts. The low word holds the button's command, whereas a
    // sub-menu's message in menu.cpp holds its row.
    send_message(owner, WM_INITMENUPOPUP, b.menu.value, make_lparam(static_cast<int>(b.command), 0));
    // Looked up again by window and index, since the owner may just have altered the bar.
    const Rect r = menu_bar_button_rect(window, index);
    // Bottom alignment at the key's top edge stands the menu on the bar: with the top at 294, a
    // menu 60 high starts at 234. For the right key, a menu 90 wide at a right edge of 240 starts
    // at 150.
    const uint32_t chosen = right_soft_key
                                ? track_popup_menu(b.menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD,
                                                   {r.right, r.top}, owner)
                                : track_popup_menu(b.menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD,
                                                   {r.left, r.top}, owner);
    // 0 means cancelled, so a menu entry whose command is 0 has no effect here.
    if (chosen != 0) {
        send_message(owner, WM_COMMAND, chosen, 0);
    }
}

// A soft key pressed on the keyboard shows pressed and acts when it is let go, as a tap does; Back goes
// to the form the bar serves.
void on_shell_key(WindowId window, WParam wparam, LParam lparam) {
    Bar* bar = find_bar(window);
    // WM_HOTKEY carries the virtual key in the high word and the modifiers in the low one: VK_F1
    // (0x70) pressed alone is 0x00700000, and its release has MOD_KEYUP set as well.
    const uint32_t key = static_cast<uint32_t>(high_word(static_cast<uintptr_t>(lparam)));
    const bool released = (low_word(static_cast<uintptr_t>(lparam)) & MOD_KEYUP) != 0;
    if (bar == nullptr) {
        return;
    }
    if (key == VK_ESCAPE) {
        // Press and release are both handed on unchanged, so the owner has to tell them apart
        // itself.
        send_message(bar->owner, WM_HOTKEY, wparam, lparam);
        return;
    }
    const auto [left, right] = soft_key_positions(*bar);
    const int position = key == VK_F1 ? left : key == VK_F2 ? right : -1;
    if (position < 0) {
        return;
    }
    if (!released) {
        bar->pressed = position;
        invalidate_rect(window, std::nullopt, false);
        return;
    }
    if (bar->pressed != position) {
        return;  // its press went elsewhere (to a menu that was open then)
    }
    // Cleared and invalidated before acting, because `tap_button` may stay in a menu's loop for
    // long, with the key still drawn pressed, or return with the bar gone.
    bar->pressed = -1;
    invalidate_rect(window, std::nullopt, false);
    tap_button(window, position);
}

// Messages that come before `create_menu_bar` stores the record, or after WM_DESTROY erases it,
// find no bar and get the default handling.
LResult bar_procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    Bar* bar = find_bar(window);
    if (bar != nullptr) {
        switch (message) {
            case WM_HOTKEY:
                on_shell_key(window, wparam, lparam);
                return 0;
            case WM_PAINT:
                paint_bar(window, *bar);
                return 0;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                bar->pressed = button_at(*bar, point_from_lparam(lparam));
                // With the capture the release arrives here even when the pen is lifted off the
                // bar; without it `pressed` could stay set.
                set_capture(window);
                invalidate_rect(window, std::nullopt, false);
                return 0;
            case WM_LBUTTONUP: {
                const int pressed = bar->pressed;
                const int under = button_at(*bar, point_from_lparam(lparam));
                // State and capture are given up before `tap_button`, which may run a menu that
                // takes the capture for itself, or lose the bar.
                bar->pressed = -1;
                release_capture();
                invalidate_rect(window, std::nullopt, false);
                // Sliding off the button before lifting the pen cancels the tap.
                if (pressed >= 0 && pressed == under) {
                    tap_button(window, pressed);
                }
                return 0;
            }
            case WM_DESTROY:
                // The bar owns its buttons' menus, so they go with it. `bar` dangles after the
                // erase below, and the default handling uses only the message's arguments.
                for (const ToolbarButton& b : bar->buttons) {
                    if (b.menu) {
                        destroy_menu(b.menu);
                    }
                }
                g_bars.erase(window);
                break;
            default:
                break;
        }
    }
    return default_window_proc(window, message, wparam, lparam);
}

const char* bar_class() {
    // The static's initialiser runs once, so the class is registered on the first call only.
    static const bool registered = register_class({"TlxShellMenuBar", bar_procedure, 0});
    (void)registered;
    return "TlxShellMenuBar";
}

ToolbarButton text_button(uint32_t command, const std::wstring& text) {
    ToolbarButton b;
    b.command = command;
    b.style = TBSTYLE_AUTOSIZE;
    b.text = text;
    b.has_text = true;
    return b;
}

}  // namespace

// `resource_id` picks the contents: 117-121 a toolbar with one "Empty" button, 1117-1121 a blank
// left key and a "Menu" right key, and `kSmartphoneSoftKeyBar` two blank keys. Another id, or an
// owner that is no window, gives `kNoWindow`.
WindowId create_menu_bar(WindowId owner, int resource_id) {
    const bool toolbar = resource_id >= 117 && resource_id <= 121;
    const bool soft_keys = resource_id >= 1117 && resource_id <= 1121;
    const bool smartphone = resource_id == kSmartphoneSoftKeyBar;
    if (!is_window(owner) || (!toolbar && !soft_keys && !smartphone)) {
        return kNoWindow;
    }
    const Size screen = get_screen_size();
    const int h = shell_style::strip_height();
    CreateParams params;
    params.class_name = bar_class();
    params.style = WS_POPUP;
    params.ex_style = WS_EX_TOOLWINDOW;
    params.rect = {0, screen.height - h, screen.width, screen.height};
    // The parent is the top-level window, while the record keeps the very window passed in, which
    // is the one that gets the commands.
    params.parent = get_top_level(owner);
    const WindowId bar = create_window(params);
    if (!bar) {
        return kNoWindow;
    }
    Bar record;
    record.owner = owner;
    record.kind = toolbar ? BarKind::Toolbar : BarKind::SoftKeys;
    if (toolbar) {
        record.buttons.push_back(text_button(40011, L"Empty"));
    } else if (smartphone) {
        record.buttons.push_back(text_button(kLeftSoftKey, L""));
        record.buttons.push_back(text_button(kRightSoftKey, L""));
    } else {
        record.buttons.push_back(text_button(40000, L""));
        ToolbarButton menu = text_button(40001, L"Menu");
        menu.style |= TBSTYLE_DROPDOWN;
        menu.menu = create_popup_menu();
        append_menu(menu.menu, MF_STRING, 40002, L"New");
        record.buttons.push_back(menu);
    }
    // Stored before the window is shown, since `bar_procedure` paints only a bar it finds in the
    // map.
    g_bars[bar] = std::move(record);
    if (!toolbar) {
        register_shell_key(bar, VK_F1, owner);
        register_shell_key(bar, VK_F2, owner);
    }
    // A hidden owner's bar stays hidden too; nothing here shows it later.
    if (is_window_visible(owner)) {
        show_window(bar, ShowCommand::ShowNoActivate);
    }
    return bar;
}

int menu_bar_button_count(WindowId bar) {
    const Bar* b = find_bar(bar);
    return b == nullptr ? 0 : static_cast<int>(b->buttons.size());
}

// Destroys the button's menu with it. Later buttons move down one position, which in a soft-key
// bar can turn the third button into a key.
bool menu_bar_delete_button(WindowId bar, int position) {
    Bar* b = find_bar(bar);
    if (b == nullptr || position < 0 || position >= static_cast<int>(b->buttons.size())) {
        return false;
    }
    if (b->buttons[position].menu) {
        destroy_menu(b->buttons[position].menu);
    }
    b->buttons.erase(b->buttons.begin() + position);
    invalidate_rect(bar, std::nullopt, false);
    return true;
}

bool menu_bar_insert_button(WindowId bar, int position, const ToolbarButton& button) {
    Bar* b = find_bar(bar);
    if (b == nullptr) {
        return false;
    }
    // Out-of-range positions are pulled in, not refused: with three buttons, -1 inserts at the
    // front and 9 at the end. The bar owns the button's menu from then on.
    position = std::clamp(position, 0, static_cast<int>(b->buttons.size()));
    b->buttons.insert(b->buttons.begin() + position, button);
    invalidate_rect(bar, std::nullopt, false);
    return true;
}

// Changes the first button with this command. `state` replaces the old bits as a whole, so it must
// include TBSTATE_ENABLED for the button to stay usable.
bool menu_bar_set_button_info(WindowId bar, uint32_t command, const std::wstring& text, uint8_t state) {
    Bar* b = find_bar(bar);
    if (b == nullptr) {
        return false;
    }
    for (ToolbarButton& button : b->buttons) {
        if (button.command == command) {
            button.text = text;
            button.has_text = true;
            button.state = state;
            invalidate_rect(bar, std::nullopt, false);
            return true;
        }
    }
    return false;
}

// Directs Back to the bar, from where `on_shell_key` passes it on to the owner. False for an
// unknown bar or when the registration fails.
bool menu_bar_override_back_key(WindowId bar) {
    const Bar* b = find_bar(bar);
    return b != nullptr && register_shell_key(bar, VK_ESCAPE, b->owner);
}

// Answers the index of the batch's first image, or -1 for an unknown bar or a count below 1.
// Batches of 10 and then 5 answer 0 and 10 and leave the count at 15.
int menu_bar_add_bitmap(WindowId bar, int count, int image_size) {
    Bar* b = find_bar(bar);
    if (b == nullptr || count <= 0) {
        return -1;
    }
    const int first = b->image_count;
    b->image_count += count;
    b->image_size = image_size;
    // One strip serves the whole bar, so the latest call decides it for images added earlier as
    // well.
    b->strip_resource = image_size == 32 ? 125 : 115;
    return first;
}

// A snapshot: changing it leaves the bar alone, but the menu ids in it still name menus the bar
// owns and will destroy.
std::vector<ToolbarButton> menu_bar_buttons(WindowId bar) {
    const Bar* b = find_bar(bar);
    return b == nullptr ? std::vector<ToolbarButton>{} : b->buttons;
}

// In screen coordinates, ready for `track_popup_menu`. Empty for an unknown bar or position.
Rect menu_bar_button_rect(WindowId bar, int position) {
    const Bar* b = find_bar(bar);
    if (b == nullptr || position < 0 || position >= static_cast<int>(b->buttons.size())) {
        return {};
    }
    const Point o = client_to_screen(bar, {0, 0});
    return layout(*b)[position].offset(o.x, o.y);
}

// The size of the strip's whole picture, not of one image; zero when it did not load.
Size load_toolbar_strip(int resource_id) {
    const ToolbarStrip* strip = toolbar_strip(resource_id);
    return strip == nullptr ? Size{} : Size{strip->colour.width(), strip->colour.height()};
}

}  // namespace device
