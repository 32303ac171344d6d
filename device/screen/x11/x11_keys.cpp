/*
 * Maps X11 keysyms to the device's virtual key codes. Letters, digits and F5 to F9 form runs and
 * are handled by arithmetic before the switch, which takes the single keys. The function keeps no
 * state, and left and right variants of a modifier fall together into one code.
 */
#include "device/screen/x11/x11_keys.h"

#include <X11/keysym.h>

#include "device/window/virtual_keys.h"

namespace device {

uint32_t virtual_key_from_keysym(unsigned long keysym) {
    // Both cases of a letter give the upper-case code: XK_c is 2 past XK_a, so it becomes 'A' + 2,
    // which is 'C'.
    if (keysym >= XK_a && keysym <= XK_z) {
        return static_cast<uint32_t>('A' + (keysym - XK_a));
    }
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9)) {
        return static_cast<uint32_t>(keysym);
    }
    // A keyboard has no buttons on its case: F5 to F9 stand for them, in the order of their keys.
    if (keysym >= XK_F5 && keysym <= XK_F9) {
        // F7 is 2 past F5 and so gives VK_APP1 + 2. This needs the VK_APP codes to be consecutive.
        return VK_APP1 + static_cast<uint32_t>(keysym - XK_F5);
    }
    switch (keysym) {
        case XK_F1:
            return VK_F1;  // the left soft key
        case XK_F2:
            return VK_F2;  // the right soft key
        case XK_BackSpace:
            return VK_BACK;
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return VK_TAB;
        case XK_Return:
        case XK_KP_Enter:
            return VK_RETURN;
        case XK_Shift_L:
        case XK_Shift_R:
            return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R:
            return VK_CONTROL;
        case XK_Alt_L:
        case XK_Alt_R:
            return VK_MENU;
        case XK_Escape:
            return VK_ESCAPE;
        case XK_space:
            return VK_SPACE;
        case XK_Page_Up:
            return VK_PRIOR;
        case XK_Page_Down:
            return VK_NEXT;
        case XK_End:
            return VK_END;
        case XK_Home:
            return VK_HOME;
        case XK_Left:
            return VK_LEFT;
        case XK_Up:
            return VK_UP;
        case XK_Right:
            return VK_RIGHT;
        case XK_Down:
            return VK_DOWN;
        case XK_Insert:
            return VK_INSERT;
        case XK_Delete:
            return VK_DELETE;
        case XK_Menu:
            return VK_APPS;
        // The caller still delivers a key that gets 0, along with any text it typed.
        default:
            return 0;
    }
}

}  // namespace device
