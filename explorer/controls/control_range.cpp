/*
 * Maps ranges in reader units to pixel spans and paints them over a background picture. The strip
 * stores no ranges: each paint asks the source again, so a repaint is enough after a selection
 * change. The source is held by reference and must outlive the strip.
 */
#include "explorer/controls/control_range.h"

#include <algorithm>
#include <cmath>

RangeSpan range_span(RangeSource::Range range, int32_t total, int width) {
    if (total <= 0 || width <= 0) {
        return {};
    }
    // The division is done in double, as an integer one would give 0 for every start below total.
    // With total 1000 and width 200, start 250 and length 500 give x = 50 and w = min(101, 150) =
    // 101.
    const double s = std::clamp(double(range.start) / double(total), 0.0, 1.0);
    const double l = std::clamp(double(range.length) / double(total), 0.0, 1.0);
    const int x = static_cast<int>(std::trunc(width * s));
    // At least one pixel, and never past the strip's right edge (a range reaching the end of the file
    // would otherwise paint beyond the control).
    const int w = std::min(static_cast<int>(std::trunc(width * l)) + 1, width - x);
    return {x, w};
}

ControlRange::ControlRange(skinner::Container* container, const std::wstring& name, int kind,
                           const RangeSource& source, int32_t total)
    : skinner::Control(container, name, kind), m_source(source), m_total(total) {
    read_pictures();
}

ControlRange::~ControlRange() = default;

void ControlRange::read_pictures() {
    // The current picture is passed along as the fallback value.
    m_range = get_picture_property(L"Range", m_range);
    m_background = get_picture_property(L"Background", m_background);
}

void ControlRange::refresh_properties() {
    skinner::Control::refresh_properties();
    read_pictures();
}

void ControlRange::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    const skinner::Point origin = get_position();
    const skinner::Point size = get_size();
    m_background.draw(canvas, origin, size);
    // Spans go between the background and the base class's painting, and later rows paint over
    // earlier ones where ranges overlap.
    if (m_total > 0) {
        for (const RangeSource::Range& range : m_source.selected_ranges()) {
            const RangeSpan span = range_span(range, m_total, size.x);
            m_range.draw(canvas, {origin.x + span.x, origin.y}, {span.width, size.y});
        }
    }
    skinner::Control::paint(canvas, clip_origin, clip_size);
}
