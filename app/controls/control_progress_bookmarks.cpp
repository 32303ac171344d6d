/*
 * Draws a progress bar with a picture at each bookmark's share of the total. set_bookmarks stores
 * the list and the total and asks for a repaint; paint then puts the marks over the bar and under
 * whatever paint_track draws.
 */
#include "app/controls/control_progress_bookmarks.h"

#include <algorithm>
#include <optional>

ControlProgressBookmarks::ControlProgressBookmarks(skinner::Container* container, const std::wstring& name,
                                                   int kind)
    : skinner::ControlProgress(container, name, kind) {
    read_mark_picture();
}

ControlProgressBookmarks::~ControlProgressBookmarks() = default;

void ControlProgressBookmarks::read_mark_picture() {
    m_mark = get_picture_property(L"Bookmark", m_mark);
}

void ControlProgressBookmarks::refresh_properties() {
    skinner::ControlProgress::refresh_properties();
    read_mark_picture();
}

void ControlProgressBookmarks::set_bookmarks(const BookmarkList* bookmarks, int32_t total) {
    // Only the pointer is kept, so the list must stay alive until another call replaces it; null
    // means no marks.
    m_bookmarks = bookmarks;
    m_total = total;
    invalidate();
}

void ControlProgressBookmarks::paint(skinner::Canvas& canvas, skinner::Point clip_origin,
                                     skinner::Point clip_size) {
    paint_bar(canvas);
    paint_marks(canvas);
    paint_track(canvas);
    skinner::Control::paint(canvas, clip_origin, clip_size);
}

void ControlProgressBookmarks::paint_marks(skinner::Canvas& canvas) {
    // The total is the divisor below, so 0 draws no marks.
    if (m_bookmarks == nullptr || m_total == 0) {
        return;
    }
    const skinner::Point picture = m_mark.get_size();
    // Marks that land on the same spot are drawn once: a file of 100,000 marks paints no more pictures
    // than the bar has pixels (the marks are sorted, so equal spots follow one another).
    std::optional<skinner::Point> last;
    for (const Bookmark& mark : m_bookmarks->marks) {
        if (mark.position == 0) {
            continue;
        }
        // The cast makes this a floating-point division: position 250 of 1000 gives 0.25. A mark
        // past the total is drawn at the end.
        const double f = std::clamp(static_cast<double>(mark.position) / m_total, 0.0, 1.0);
        skinner::Point origin;
        skinner::Point size;
        get_track_rect(f, get_orientation(), origin, size);
        // Centres the picture horizontally on the track rectangle and aligns it with the
        // rectangle's top.
        const skinner::Point at{origin.x + size.x / 2 - picture.x / 2, origin.y};
        if (last && last->x == at.x && last->y == at.y) {
            continue;
        }
        m_mark.draw(canvas, at, picture);
        last = at;
    }
}
