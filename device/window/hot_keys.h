#pragma once
// Hardware buttons on the case of the handheld and the hot keys that take them over.
//
// The device has a set of buttons (by default five, virtual keys 0xC1 to 0xC5). The shell holds a
// binding on each one: a press of a held button is the shell's (it counts it) and reaches no window.
// `unregister_func1` frees the shell's binding of a button; a window may then take it with
// `register_hot_key`, and each press of it arrives as WM_HOTKEY(id, make_lparam(MOD_WIN, vk)) posted to
// that window, in place of WM_KEYDOWN (the release arrives nowhere). A registration fails while the
// shell or another window holds the button. When the registration goes (`unregister_hot_key`, or the
// window is destroyed) the shell takes its binding back. A button that is neither held nor taken is an
// ordinary key. Only MOD_WIN registrations exist: the buttons have no other modifier.
//
// `unregister_func1` stands for a system entry point that some devices lack; `reset_hardware_buttons`
// (tests, device profiles) says whether it is there and which buttons the device has.
// Any thread may call these.
#include <cstdint>
#include <set>

#include "device/base/window_id.h"

namespace device {

constexpr uint32_t MOD_WIN = 0x0008;

// Whether the device offers the entry point that frees a button from the shell.
bool has_unregister_func1();
// Frees the shell's binding of (MOD_WIN, vk). False when the entry point is missing or the modifier is
// not MOD_WIN.
bool unregister_func1(uint32_t modifiers, uint32_t virtual_key);
// False when the button is held by the shell or by another window, or the window is not there.
// The same window registering again moves the button to the new id.
bool register_hot_key(WindowId window, int id, uint32_t modifiers, uint32_t virtual_key);
// Removes the window's registration with this id and gives the button back to the shell.
bool unregister_hot_key(WindowId window, int id);

// The shell's own keys: the soft keys (VK_F1 left, VK_F2 right on a desktop keyboard) and the Back key
// (VK_ESCAPE) belong to a shell window, the menu bar of the window it serves, while that window's
// top-level window is the active one and no window holds the pen capture (a popup menu or a drop-down
// takes its keys itself). Each press and each release then arrives at the shell window as WM_HOTKEY
// (vk, make_lparam(0 or MOD_KEYUP, vk)) posted in place of the key message. A later registration of the
// same key comes first; the registrations go with the shell window.
constexpr uint32_t MOD_KEYUP = 0x1000;
bool register_shell_key(WindowId shell_window, uint32_t virtual_key, WindowId served);
void unregister_shell_key(WindowId shell_window, uint32_t virtual_key);

// For tests and device profiles: the device's buttons, every one held by the shell again, no hot keys,
// no presses counted.
void reset_hardware_buttons(bool has_unregister_func1 = true,
                            const std::set<uint32_t>& buttons = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5});
bool shell_holds_button(uint32_t virtual_key);
// Presses of buttons that the shell held (each would have started its program).
uint64_t shell_button_presses();

}  // namespace device
