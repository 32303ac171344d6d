#pragma once
// What a screen backend hands up: the person's input in plain terms, nothing decided yet. The X11
// backend translates X events into these and the headless backend makes them from a test's calls; both
// hand them to `deliver_raw_input`, which applies the desktop's input rules in one place, so the two
// run the same rules:
//   - pen: the primary button (the stylus; the left mouse button) is the pen. A press of the secondary
//     button (the right mouse button) is a tap-and-hold at once: the shell's gesture recogniser is told
//     before the press goes in, so it answers without the wait.
//   - keys: a key the device knows goes in as that virtual key with the first character of its text
//     (WM_CHAR through translate_message); any further characters follow as characters of their own. A
//     key the device does not know that typed text gives the text as characters; its release is nothing.
//   - wheel: notches (+1 away from the user) go in as WM_MOUSEWHEEL to the window under the point,
//     delta notches * WHEEL_DELTA (input.h); the form window hands them to the control under the pen.
//   - the window's close request (its close box): WM_CLOSE to the active window, which decides
//     (can_close); with no active window nothing happens.
// Any thread may deliver.
#include <cstdint>
#include <string>
#include <variant>

#include "device/base/geometry.h"
#include "device/window/input.h"

namespace device {

enum class PenButton { Primary, Secondary };

struct RawPen {
    PenAction action = PenAction::Down;
    Point point;  // screen coordinates
    PenButton button = PenButton::Primary;
};

struct RawKey {
    KeyAction action = KeyAction::Down;
    uint32_t virtual_key = 0;  // 0: a key the device has not
    std::u32string text;       // what the press typed (empty: nothing; always empty on a release)
};

struct RawWheel {
    Point point;
    int notches = 0;
};

struct RawCloseRequest {};

using RawInput = std::variant<RawPen, RawKey, RawWheel, RawCloseRequest>;

void deliver_raw_input(const RawInput& input);

}  // namespace device
