#pragma once
// Where backends deliver raw input. The window system routes it: pen events go to the capture holder, or
// else to the deepest visible window under the point (a disabled one drops them); key events go to the
// focus window, or else to the active window. The result is queued as input on the owning thread's
// queue. A pen-down on a window of an inactive top-level window activates it (WA_CLICKACTIVE) when that
// thread retrieves the press. A second press within 500 ms and 4 pixels on a window whose class has
// CS_DBLCLKS becomes WM_LBUTTONDBLCLK. Moves to the same window that nobody has retrieved yet are merged.
// Keys pressed while Alt is held (and Alt itself) arrive as WM_SYSKEYDOWN/WM_SYSKEYUP.
// Any thread may deliver.
#include <cstdint>

#include "device/base/geometry.h"

namespace device {

enum class PenAction { Down, Move, Up };
enum class KeyAction { Down, Up };

void deliver_pen(PenAction action, Point screen_point);
// `character` is the text the key typed (0: none); it becomes WM_CHAR through translate_message.
void deliver_key(KeyAction action, uint32_t virtual_key, uint32_t character);
// Wheel notches (+1: away from the user) at a screen point: WM_MOUSEWHEEL to the window the pen would
// reach there, its delta `notches` * WHEEL_DELTA.
void deliver_wheel(Point screen_point, int notches);
// A character typed without a key of its own (pasted, or from an input method): a lone WM_CHAR input.
void deliver_character(uint32_t character);

}  // namespace device
