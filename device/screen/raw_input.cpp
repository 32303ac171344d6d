/*
 * Turns each raw event into calls on the window system: the type held in the variant picks the
 * `apply` overload, which passes the event on as pen, key, character, wheel or close input.
 */
#include "device/screen/raw_input.h"

#include "device/shell/shell.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"

namespace device {
namespace {

void apply(const RawPen& pen) {
    if (pen.action == PenAction::Down && pen.button == PenButton::Secondary) {
        mark_instant_gesture(pen.point);
    }
    deliver_pen(pen.action, pen.point);
}

void apply(const RawKey& key) {
    if (key.virtual_key == 0) {
        if (key.action == KeyAction::Down) {
            for (const char32_t character : key.text) {
                deliver_character(character);
            }
        }
        return;
    }
    if (key.action == KeyAction::Up) {
        deliver_key(KeyAction::Up, key.virtual_key, 0);
        return;
    }
    // Text "ab" on a known key goes in as a key press carrying 'a', then 'b' as a lone character.
    // A press without text carries 0.
    deliver_key(KeyAction::Down, key.virtual_key, key.text.empty() ? 0 : key.text.front());
    for (size_t i = 1; i < key.text.size(); ++i) {
        deliver_character(key.text[i]);
    }
}

void apply(const RawWheel& wheel) {
    deliver_wheel(wheel.point, wheel.notches);
}

void apply(const RawCloseRequest&) {
    const WindowId active = get_foreground_window();
    if (active) {
        post_message(active, WM_CLOSE, 0, 0);
    }
}

}  // namespace

void deliver_raw_input(const RawInput& input) {
    // A type added to `RawInput` needs an `apply` overload above, or this line does not compile.
    std::visit([](const auto& event) { apply(event); }, input);
}

}  // namespace device
