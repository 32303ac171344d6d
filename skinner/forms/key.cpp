/*
 * Translates the device's virtual key codes into Key values: named keys through a switch, then
 * letters and digits by their offset within a contiguous range.
 */
#include "skinner/forms/key.h"

#include "device/window/virtual_keys.h"

namespace skinner {

Key map_virtual_key(uint32_t vk) {
    using namespace device;
    switch (vk) {
        case VK_SHIFT:
            return KEY_SHIFT;
        case VK_CONTROL:
            return KEY_CTRL;
        case VK_MENU:
            return KEY_ALT;
        case VK_LEFT:
            return KEY_LEFT;
        case VK_RIGHT:
            return KEY_RIGHT;
        case VK_UP:
            return KEY_UP;
        case VK_DOWN:
            return KEY_DOWN;
        case VK_ESCAPE:
            return KEY_ESCAPE;
        case VK_RETURN:
            return KEY_ENTER;
        case VK_SPACE:
            return KEY_SPACE;
        case VK_BACK:
            return KEY_BACKSPACE;
        case VK_DELETE:
            return KEY_DELETE;
        case VK_INSERT:
            return KEY_INSERT;
        case VK_HOME:
            return KEY_HOME;
        case VK_END:
            return KEY_END;
        case VK_NEXT:
            return KEY_PAGE_DOWN;
        case VK_PRIOR:
            return KEY_PAGE_UP;
        case VK_TAB:
            return KEY_TAB;
        case VK_APPS:
            return KEY_APPS;
        default:
            break;
    }
    // Letter keys carry their uppercase ASCII codes, so 'C' (67) gives KEY_A + 2. A lowercase
    // character is not a letter here: 'p' (112) is the code of VK_F1 and ends as KEY_NONE.
    if (vk >= 'A' && vk <= 'Z') {
        return static_cast<Key>(KEY_A + static_cast<int>(vk - 'A'));
    }
    // '7' (55) gives KEY_0 + 7; the numeric keypad's digits have other codes and fall through.
    if (vk >= '0' && vk <= '9') {
        return static_cast<Key>(KEY_0 + static_cast<int>(vk - '0'));
    }
    return KEY_NONE;
}

}  // namespace skinner
