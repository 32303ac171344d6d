#pragma once
// Popup menus the shell draws on the device screen: built item by item (caption, flags, command id or a
// sub-menu) and tracked at a screen point with a loop of their own.
//
// Tracking is modal: the menu takes the pen capture and runs its own message loop. Every key and pen
// message retrieved meanwhile belongs to the menu (Up/Down move the highlight, Enter chooses, Escape
// cancels, a tap on an item chooses it, a press outside cancels); everything else is dispatched as
// usual, so timers and paints keep running. A menu never ends on WM_USER+33: it only leaves it queued
// for the loops it belongs to. Choosing an item with a sub-menu first sends WM_INITMENUPOPUP (sub-menu,
// position) to the owner, then tracks the sub-menu beside it. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "device/base/geometry.h"
#include "device/base/window_id.h"

namespace device {

struct MenuId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const MenuId&, const MenuId&) = default;
};

// clang-format off
constexpr uint32_t MF_STRING       = 0x0000;
constexpr uint32_t MF_GRAYED       = 0x0001;
constexpr uint32_t MF_CHECKED      = 0x0008;
constexpr uint32_t MF_POPUP        = 0x0010;
constexpr uint32_t MF_SEPARATOR    = 0x0800;

constexpr uint32_t TPM_LEFTALIGN   = 0x0000;
constexpr uint32_t TPM_CENTERALIGN = 0x0004;
constexpr uint32_t TPM_RIGHTALIGN  = 0x0008;
constexpr uint32_t TPM_TOPALIGN    = 0x0000;
constexpr uint32_t TPM_VCENTERALIGN = 0x0010;
constexpr uint32_t TPM_BOTTOMALIGN = 0x0020;
constexpr uint32_t TPM_RETURNCMD   = 0x0100;
// clang-format on

struct MenuEntry {
    uint32_t flags = MF_STRING;
    uint32_t command = 0;  // items without MF_POPUP
    MenuId submenu;        // items with MF_POPUP
    std::wstring text;     // "caption" or "caption\tshortcut"
};

MenuId create_popup_menu();
// Destroys the menu and its sub-menus. False for a stale id.
bool destroy_menu(MenuId menu);
// `id_or_menu` is the command id, or the sub-menu's number with MF_POPUP. False for a stale menu.
bool append_menu(MenuId menu, uint32_t flags, uintptr_t id_or_menu, const std::wstring& text);
// Removes every item (sub-menus are destroyed with them).
bool clear_menu(MenuId menu);
std::vector<MenuEntry> get_menu_entries(MenuId menu);

// Shows the menu at the screen point, aligned by the TPM_ flags and kept on the screen (a menu taller
// than the screen goes on in further columns). With
// TPM_RETURNCMD answers the chosen command (0 when cancelled); without it the command is sent to the
// owner as WM_COMMAND and the answer is 1 when something was chosen.
uint32_t track_popup_menu(MenuId menu, uint32_t flags, Point screen_point, WindowId owner);

// Where the item at `position` of the menu being shown in `menu_window` lies, in screen coordinates.
Rect popup_menu_item_rect(WindowId menu_window, int position);
// The entries of the menu being shown in `menu_window` (none for another window).
std::vector<MenuEntry> popup_menu_entries(WindowId menu_window);

}  // namespace device
