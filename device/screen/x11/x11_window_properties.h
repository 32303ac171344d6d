#pragma once
// The properties by which the desktop knows a top-level window of ours (ICCCM and the Extended Window
// Manager Hints): its class, the process and machine it belongs to (for the dialog that offers to end a
// program that hangs), its icon, its input model, the window it belongs to, and its title in UTF-8 as
// well as in the old encodings. Private to the X11 backend.
#include <X11/Xlib.h>

#include <string>

#include "device/screen/desktop_identity.h"

namespace device {

// WM_CLASS, WM_CLIENT_MACHINE, _NET_WM_PID, WM_HINTS (input, normal state, the group of `owner` or of
// the window itself), _NET_WM_ICON when the identity has icons, and for an `owner` other than None
// WM_TRANSIENT_FOR. Call before the window is mapped.
void set_desktop_identity(Display* display, Window window, const DesktopIdentity& identity,
                          Window owner = None);

// WM_NAME and WM_ICON_NAME (Latin-1 where the title allows, else compound text) and _NET_WM_NAME and
// _NET_WM_ICON_NAME (UTF-8).
void set_window_title(Display* display, Window window, const std::wstring& title);

}  // namespace device
