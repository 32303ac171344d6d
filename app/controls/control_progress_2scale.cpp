/*
 * Paints a bar with two values by laying three pictures over one another, in an order that depends
 * on the direction. The inherited position value and m_second_value pass through drawable, and
 * get_progress_rect turns each into a rectangle. The second picture is read in the constructor and
 * again when the properties are refreshed.
 */
#include "app/controls/control_progress_2scale.h"

#include <algorithm>
#include <cmath>

namespace {

double drawable(double fraction) {
    // NaN is tested first, since std::clamp would hand it back unchanged; infinities become 0 or
    // 1.
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

}  // namespace

ControlProgress2Scale::ControlProgress2Scale(skinner::Container* container, const std::wstring& name,
                                             int kind)
    : skinner::ControlProgress(container, name, kind) {
    read_second_picture();
}

ControlProgress2Scale::~ControlProgress2Scale() = default;

void ControlProgress2Scale::read_second_picture() {
    m_second = get_picture_property(L"Progress2", m_second);
}

void ControlProgress2Scale::refresh_properties() {
    skinner::ControlProgress::refresh_properties();
    read_second_picture();
}

void ControlProgress2Scale::paint(skinner::Canvas& canvas, skinner::Point clip_origin,
                                  skinner::Point clip_size) {
    const double value = drawable(get_position_value());
    const double second = drawable(m_second_value);
    skinner::Point origin;
    skinner::Point size;
    switch (get_orientation()) {
        case 0:
        case 3:
            background().draw(canvas, get_position(), get_size());
            get_progress_rect(value, get_orientation(), origin, size);
            progress().draw(canvas, origin, size);
            get_progress_rect(second, get_orientation(), origin, size);
            m_second.draw(canvas, origin, size);
            break;
        case 1:
        case 2: {
            // "Beyond v" is the fill for 1 - v measured from the far edge's opposite start.
            const int from_far = get_orientation() == 2 ? 0 : 3;
            // Each layer hides part of the one before, so the order matters. With value 0.8 and
            // second 0.5, the second picture takes the far 0.5 and the background then the far
            // 0.2, leaving 0.5 of fill and 0.3 of second picture. With second 0.9 the background
            // hides the second picture completely.
            progress().draw(canvas, get_position(), get_size());
            get_progress_rect(1 - second, from_far, origin, size);
            m_second.draw(canvas, origin, size);
            get_progress_rect(1 - value, from_far, origin, size);
            background().draw(canvas, origin, size);
            break;
        }
        default:
            break;
    }
    paint_track(canvas);
    // Calls Control::paint directly, passing over ControlProgress::paint, because the bar is
    // already drawn here.
    skinner::Control::paint(canvas, clip_origin, clip_size);
}
