/*
 * Opens its own connection to the named display for one close request; the result says only
 * whether the display could be opened.
 */
#include "tests/device/screen/x11_close_box.h"

#include <X11/Xlib.h>

bool send_x11_close_box(const std::string& display, unsigned long window) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &event);
    // Closing also flushes Xlib's output buffer, which sends the event.
    XCloseDisplay(x);
    return true;
}
