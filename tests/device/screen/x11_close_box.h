#pragma once
// What a window manager's close box does: WM_PROTOCOLS with WM_DELETE_WINDOW to the window. Kept apart
// from the tests because Xlib's macros clash with GoogleTest's names.
#include <string>

bool send_x11_close_box(const std::string& display, unsigned long window);
