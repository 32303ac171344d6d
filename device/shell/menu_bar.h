#pragma once
// The menu bar the shell draws along the bottom of the device screen for a form window: a row of
// buttons (text, or an image of the bar's strip), some opening a drop-down menu. It is a window of its
// own, owned by the form's window, so it shows, hides and is destroyed like one; the active form's bar
// lies on top.
//
// A tap on a button sends WM_COMMAND (its command) to the owner. A tap on a drop-down button sends
// WM_INITMENUPOPUP (its menu, its command in the low word) to the owner, then tracks the menu just above
// the bar and sends the chosen command as WM_COMMAND. UI thread only.
//
// A soft-key bar shows its first two buttons as the left and the right soft key, each over half the
// bar with its text centred (greyed while not enabled). While the owner's top-level window is in front,
// F1 and F2 on the keyboard press and let go of them as a tap would; the right key's menu opens from the
// bar's right edge. A Smartphone's bar may also take the Back key (Escape), which then reaches the owner
// as WM_HOTKEY (lParam: MOD_KEYUP or 0 in the low word, VK_ESCAPE in the high word) on its press and its
// release, instead of a key message.
#include <cstdint>
#include <string>
#include <vector>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/shell/menu.h"

namespace device {

// clang-format off
constexpr int I_IMAGENONE              = -2;
constexpr uint8_t TBSTATE_ENABLED      = 0x04;
constexpr uint8_t TBSTATE_INDETERMINATE = 0x10;
constexpr uint8_t TBSTYLE_SEP          = 0x01;
constexpr uint8_t TBSTYLE_DROPDOWN     = 0x08;
constexpr uint8_t TBSTYLE_AUTOSIZE     = 0x10;
constexpr uint8_t BTNS_WHOLEDROPDOWN   = 0x80;
// clang-format on

struct ToolbarButton {
    int image = I_IMAGENONE;  // index into the bar's images
    uint32_t command = 0;
    uint8_t state = TBSTATE_ENABLED;
    uint8_t style = 0;
    MenuId menu;  // the drop-down menu of a TBSTYLE_DROPDOWN button
    std::wstring text;
    bool has_text = false;
};

// The bar for the resource ids the program's menu bars name: 117-121 give a toolbar with one placeholder
// button 40011 "Empty"; 1117-1121 soft keys 40000 and 40001, the second a drop-down "Menu" with one item
// 40002 "New"; the Smartphone's bar 18100 soft keys 18201 (left) and 18200 (right), without text.
// kNoWindow for another id or an owner that is not there.
constexpr int kSmartphoneSoftKeyBar = 18100;
constexpr uint32_t kLeftSoftKey = 18201;
constexpr uint32_t kRightSoftKey = 18200;
WindowId create_menu_bar(WindowId owner, int resource_id);
// The bar takes the Back key for its owner (see above); false for a stale bar.
bool menu_bar_override_back_key(WindowId bar);

int menu_bar_button_count(WindowId bar);
bool menu_bar_delete_button(WindowId bar, int position);
bool menu_bar_insert_button(WindowId bar, int position, const ToolbarButton& button);
// Sets the text and state of the button with that command; false when there is none.
bool menu_bar_set_button_info(WindowId bar, uint32_t command, const std::wstring& text, uint8_t state);
// Adds a strip of `count` images of `image_size` pixels (32: strip 125, else 115); answers the index of its
// first image, -1 when the bar is not there.
int menu_bar_add_bitmap(WindowId bar, int count, int image_size);
std::vector<ToolbarButton> menu_bar_buttons(WindowId bar);
// Where the button at `position` is drawn, in screen coordinates (empty when there is none).
Rect menu_bar_button_rect(WindowId bar, int position);

// The toolbar strips the program's resources name: 115 (17 images of 16 pixels) and 125 (17 of 32),
// read from the application folder's resources/ (see toolbar_strip.h). Answers the strip's size, or
// (0, 0) for another id or a strip that is missing or broken (the buttons then show no images).
Size load_toolbar_strip(int resource_id);

}  // namespace device
