/*
 * Keeps the slider's value and turns pen input into reports of the value wanted. A press and the
 * moves after it go through position_from_point to on_position_dragged, while set_position is the
 * one place that stores a value.
 */
#include "skinner/controls/control_progress_base.h"

#include <algorithm>

namespace skinner {

ControlProgressBase::ControlProgressBase(Container* container, const std::wstring& name, int kind)
    : Control(container, name, kind) {
    read_base_properties();
}

ControlProgressBase::~ControlProgressBase() = default;

void ControlProgressBase::read_base_properties() {
    m_background = get_picture_property(L"Background", Picture{});
    m_track = get_picture_property(L"Track", Picture{});
    m_track_disabled = get_picture_property(L"TrackDisabled", Picture{});
}

void ControlProgressBase::refresh_properties() {
    Control::refresh_properties();
    read_base_properties();
}

void ControlProgressBase::set_position(double value) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    if (clamped == m_position) {
        return;
    }
    // Stored before the report, so a listener reads the new value, and one that sets the same
    // value again stops at the test above.
    m_position = clamped;
    on_position_changed();
    invalidate();
}

void ControlProgressBase::set_position_in_range(double min, double max, double value) {
    // For 10 to 20, a value of 15 gives 0.5, and 25 gives 1.5, which set_position cuts to 1.0.
    set_position(max > min ? (value - min) / (max - min) : 0.0);
}

void ControlProgressBase::on_left_down(Point p, bool double_tap) {
    if (double_tap) {
        return;  // the second tap of a double tap neither starts a drag nor reports
    }
    m_dragging = true;
    // The press already reports, so a tap without any move asks for the value under the pen.
    on_position_dragged(position_from_point(p));
}

void ControlProgressBase::on_mouse_move(Point p) {
    if (m_dragging) {
        on_position_dragged(position_from_point(p));
    }
}

}  // namespace skinner
