/*
 * Draws a value as a filled bar with a thumb over it and turns a pen point back into a value. The
 * value itself and the dragging live in the base class, which calls position_from_point while the
 * pen is down. Painting and pen handling share one geometry, the control's extent less the track
 * size, so a change to one must be made in the other or the thumb leaves the pen.
 */
#include "skinner/controls/control_progress.h"

#include <algorithm>

namespace skinner {

namespace {

// Cuts toward zero; the bar and the thumb both round this way, so their edges fall on the same
// pixel.
int truncated(double value) {
    return static_cast<int>(value);
}

}  // namespace

ControlProgress::ControlProgress(Container* container, const std::wstring& name, int kind)
    : ControlProgressBase(container, name, kind) {
    read_progress_properties();
}

ControlProgress::~ControlProgress() = default;

void ControlProgress::read_progress_properties() {
    m_orientation = get_integer_property(L"Orientation", 3);
    m_progress = get_picture_property(L"Progress", Picture{});
    m_track_size = get_scaled_integer_property(L"TrackSize", 0);
}

void ControlProgress::refresh_properties() {
    ControlProgressBase::refresh_properties();
    read_progress_properties();
}

// The fill ends where the thumb begins, not under it. With a width of 110, a track size of 10 and
// a value of 0.25, direction 3 fills 25 pixels from the left. Directions 1 and 2 give the part
// next to the thumb's near side, and an unknown direction gives an empty rectangle.
void ControlProgress::get_progress_rect(double v, int direction, Point& origin, Point& size) const {
    const Point p = get_position();
    const Point s = get_size();
    const int t = m_track_size;
    switch (direction) {
        case 0:
            origin = p;
            size = {s.x, truncated((s.y - t) * v)};
            break;
        case 1:
            origin = {p.x + truncated((s.x - t) * (1 - v)), p.y};
            size = {truncated((s.x - t) * v), s.y};
            break;
        case 2:
            origin = {p.x, p.y + truncated((s.y - t) * (1 - v))};
            size = {s.x, truncated((s.y - t) * v)};
            break;
        case 3:
            origin = p;
            size = {truncated((s.x - t) * v), s.y};
            break;
        default:
            origin = p;
            size = {0, 0};
            break;
    }
}

// With a width of 110, a track size of 10 and a value of 0.25, direction 3 puts the thumb at 25 to
// 35 and direction 1 at 75 to 85, counted from the left edge.
void ControlProgress::get_track_rect(double v, int direction, Point& origin, Point& size) const {
    const Point p = get_position();
    const Point s = get_size();
    const int t = m_track_size;
    switch (direction) {
        case 0:
            origin = {p.x, p.y + truncated((s.y - t) * v)};
            size = {s.x, t};
            break;
        case 1:
            origin = {p.x + truncated((s.x - t) * (1 - v)), p.y};
            size = {t, s.y};
            break;
        case 2:
            origin = {p.x, p.y + truncated((s.y - t) * (1 - v))};
            size = {s.x, t};
            break;
        case 3:
            origin = {p.x + truncated((s.x - t) * v), p.y};
            size = {t, s.y};
            break;
        default:
            origin = p;
            size = {0, 0};
            break;
    }
}

void ControlProgress::paint_bar(Canvas& canvas) {
    const double v = get_position_value();
    Point origin;
    Point size;
    switch (m_orientation) {
        case 0:
        case 3:
            // The background goes first over the whole control, then the fill covers its start up
            // to the thumb.
            background().draw(canvas, get_position(), get_size());
            get_progress_rect(v, m_orientation, origin, size);
            m_progress.draw(canvas, origin, size);
            break;
        case 2:
            // The background covers the top, leaving the part from the thumb down showing progress.
            m_progress.draw(canvas, get_position(), get_size());
            get_progress_rect(1 - v, 0, origin, size);
            background().draw(canvas, origin, size);
            break;
        case 1:
            // Mirror of the case above on the x axis: at 0.25 in a width of 110 with a track size
            // of 10, the background covers the left 75 pixels, exactly up to the thumb's left
            // edge, and progress shows from there to the right edge.
            m_progress.draw(canvas, get_position(), get_size());
            get_progress_rect(1 - v, 3, origin, size);
            background().draw(canvas, origin, size);
            break;
        default:
            break;
    }
}

void ControlProgress::paint_track(Canvas& canvas) {
    // An orientation outside 0 to 3 draws no thumb, just as paint_bar draws no bar for it.
    if (m_orientation < 0 || m_orientation > 3) {
        return;
    }
    Point origin;
    Point size;
    get_track_rect(get_position_value(), m_orientation, origin, size);
    (is_enabled() ? track() : track_disabled()).draw(canvas, origin, size);
}

void ControlProgress::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    // The order is the stacking: the thumb must come after the bar, or the fill and background
    // would cover it.
    paint_bar(canvas);
    paint_track(canvas);
    Control::paint(canvas, clip_origin, clip_size);
}

double ControlProgress::position_from_point(Point pen) const {
    const Point p = get_position();
    const Point s = get_size();
    const int t = m_track_size;
    // Half the thumb is taken off so that the pen marks its middle. With a width of 110 at x 0 and
    // a track size of 10, a pen at 30 in orientation 3 gives (30 - 5) / 100 = 0.25, as does a pen
    // at 80 in orientation 1.
    const int half = t / 2;
    int numerator = 0;
    int denominator = 0;
    switch (m_orientation) {
        case 0:
            numerator = pen.y - half - p.y;
            denominator = s.y - t;
            break;
        case 1:
            numerator = p.x + s.x - half - pen.x;
            denominator = s.x - t;
            break;
        case 2:
            numerator = p.y + s.y - half - pen.y;
            denominator = s.y - t;
            break;
        case 3:
            numerator = pen.x - half - p.x;
            denominator = s.x - t;
            break;
        default:
            return 0.0;
    }
    // A thumb as long as the control has nowhere to go, so the value is 0.0 instead of a division
    // by zero.
    if (denominator == 0) {
        return 0.0;
    }
    // A pen beyond either end gives that end's value, so a drag may leave the control.
    return std::clamp(static_cast<double>(numerator) / denominator, 0.0, 1.0);
}

}  // namespace skinner
