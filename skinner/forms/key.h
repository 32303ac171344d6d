#pragma once
// The key codes forms and controls receive, and how the device's virtual keys map to them.
#include <cstdint>

namespace skinner {

enum Key : int {
    KEY_NONE = 0,
    KEY_SHIFT,
    KEY_CTRL,
    KEY_ALT,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_ESCAPE,
    KEY_ENTER,
    KEY_SPACE,
    KEY_BACKSPACE,
    KEY_DELETE,
    KEY_INSERT,
    KEY_HOME,
    KEY_END,
    KEY_PAGE_DOWN,
    KEY_PAGE_UP,
    KEY_TAB,
    KEY_APPS,
    KEY_A,  // KEY_A + n is the n-th letter
    KEY_Z = KEY_A + 25,
    KEY_0,  // KEY_0 + n is the digit n
    KEY_9 = KEY_0 + 9,
};

// KEY_NONE for every virtual key not in the table.
Key map_virtual_key(uint32_t virtual_key);
// The key that presses buttons and activates grid rows.
inline Key get_action_key() {
    return KEY_ENTER;
}

}  // namespace skinner
