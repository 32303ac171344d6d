#pragma once
// The pen's buttons as the forms route them: which button a press or release is, the set of buttons
// held down (with the flag each was pressed with), and the one place that turns a button into the
// matching down or up operation of a control or container.
#include <cstdint>

#include "skinner/draw/point.h"

namespace skinner {

// Left is the tap, Right the tap-and-hold (context menu), Middle is kept for completeness.
enum class PenButton : uint8_t { Left, Middle, Right };

constexpr PenButton kPenButtons[] = {PenButton::Left, PenButton::Middle, PenButton::Right};

// The buttons held down at one layer of the route.
class HeldButtons {
  public:
    void press(PenButton button, bool flag) {
        m_held |= bit(button);
        if (flag) {
            m_flags |= bit(button);
        } else {
            m_flags &= static_cast<uint8_t>(~bit(button));
        }
    }
    // True when the button was held.
    bool release(PenButton button) {
        const bool was = is_held(button);
        m_held &= static_cast<uint8_t>(~bit(button));
        return was;
    }
    void clear() { m_held = 0; }
    bool is_held(PenButton button) const { return (m_held & bit(button)) != 0; }
    bool any() const { return m_held != 0; }
    bool any_other_than(PenButton button) const { return (m_held & ~bit(button)) != 0; }
    // The flag (double tap) the button was last pressed with.
    bool flag(PenButton button) const { return (m_flags & bit(button)) != 0; }

  private:
    static uint8_t bit(PenButton button) { return static_cast<uint8_t>(1u << static_cast<unsigned>(button)); }

    uint8_t m_held = 0;
    uint8_t m_flags = 0;
};

// The down or up operation of `button` on anything with the pen handlers (a control or a container).
template <typename Target>
void send_pen_down(Target& target, PenButton button, Point p, bool flag) {
    switch (button) {
        case PenButton::Left:
            target.on_left_down(p, flag);
            break;
        case PenButton::Middle:
            target.on_middle_down(p, flag);
            break;
        case PenButton::Right:
            target.on_right_down(p, flag);
            break;
    }
}

template <typename Target>
void send_pen_up(Target& target, PenButton button, Point p, bool flag) {
    switch (button) {
        case PenButton::Left:
            target.on_left_up(p, flag);
            break;
        case PenButton::Middle:
            target.on_middle_up(p, flag);
            break;
        case PenButton::Right:
            target.on_right_up(p, flag);
            break;
    }
}

}  // namespace skinner
