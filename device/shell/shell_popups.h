#pragma once
// What the shell tells about the windows it opens for a while (popup menus, message boxes), so a test can
// answer them the way a user would: the listener runs on the UI thread once the window is shown, inside
// the window's own loop, and may deliver input (taps at `popup_menu_item_rect`, keys).
#include <functional>

#include "device/base/window_id.h"

namespace device {

enum class ShellPopup { Menu, MessageBox };

using ShellPopupListener = std::function<void(ShellPopup kind, WindowId window)>;
// Returns the listener installed before; an empty function removes it.
ShellPopupListener set_shell_popup_listener(ShellPopupListener listener);
void notify_shell_popup(ShellPopup kind, WindowId window);

}  // namespace device
