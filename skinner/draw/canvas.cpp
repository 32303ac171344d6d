/*
 * Draws rectangles and lines into a DC and keeps its clip region equal to the top of a stack of
 * rectangles. Each push stores the overlap with the entry below, so a nested clip can only shrink,
 * and each pop restores the one before.
 */
#include "skinner/draw/canvas.h"

#include <array>

#include "device/gdi/gdi.h"

namespace skinner {

CanvasImpl::CanvasImpl(device::DcId dc, Point origin, Point size) : m_dc(dc) {
    m_clips.push_back({origin.x, origin.y, origin.x + size.x, origin.y + size.y});
    apply_clip();
}

void CanvasImpl::push_clip(Point origin, Point size) {
    const device::Rect& top = m_clips.back();
    device::Rect next{std::max(top.left, origin.x), std::max(top.top, origin.y),
                      std::min(top.right, origin.x + size.x), std::min(top.bottom, origin.y + size.y)};
    // Clips that do not meet would give a negative size: 0 to 10 against 20 to 30 yields left 20,
    // right 10, which becomes the empty 20 to 20.
    if (next.right < next.left || next.bottom < next.top) {
        next.right = next.left;
        next.bottom = next.top;
    }
    m_clips.push_back(next);
    apply_clip();
}

void CanvasImpl::pop_clip() {
    if (m_clips.size() > 1)
        m_clips.pop_back();
    apply_clip();
}

void CanvasImpl::apply_clip() const {
    // Intersecting can only narrow the DC's region, so the old clip goes first; otherwise a pop
    // could not widen it again.
    device::remove_clip(m_dc);
    device::intersect_clip_rect(m_dc, m_clips.back());
}

void Canvas::fill_rect(Point origin, Point size, device::Colour colour) {
    device::fill_rect(dc(), {origin.x, origin.y, origin.x + size.x, origin.y + size.y}, colour);
}

void Canvas::draw_line(Point from, Point to, device::Colour colour) {
    const std::array<device::Point, 2> points{from, to};
    device::polyline(dc(), points, colour);
}

}  // namespace skinner
