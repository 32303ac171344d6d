/*
 * Shows a path, or the device name for a path without a parent, by choosing the text in
 * layout_text and drawing the resulting lines itself. Painting measures the lines first, places
 * them by the vertical alignment, then draws them top to bottom.
 */
#include "skinner/controls/grid/control_path_frame.h"

#include <algorithm>

#include "foundation/path_text.h"
#include "skinner/controls/style.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"

namespace skinner {

ControlPathFrame::ControlPathFrame(Container* container, const std::wstring& id, int kind)
    : ControlFrame(container, id, kind) {
    set_line_break_token(L"");
    layout_text(get_text());  // the frame laid out its text before this class existed
}

void ControlPathFrame::layout_text(const std::wstring& text) {
    if (!parent_folder_of(text).empty() && text != L"/") {
        ControlFrame::layout_text(text);
    } else {
        ControlFrame::layout_text(translate_default(L"MyDevice", L"My Device"));
    }
}

// Bottom alignment needs the height of the whole block first: with a frame 40 high, a lower border
// of 4 and text 20 high, drawing starts 16 below the top.
void ControlPathFrame::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    const Point position = get_position();
    const Point size = get_size();
    picture().draw(canvas, position, size);
    const std::vector<std::wstring>& lines = get_lines();
    int total = 0;
    for (const std::wstring& line : lines) {
        total += font().get_text_extent(line).y;
    }
    int y = position.y + border_min().y;
    if (v_alignment() == 1) {
        // Text taller than the frame would give a negative offset; the clamp keeps its first line
        // at the top inset.
        y += std::max((size.y - total) / 2, 0);
    } else if (v_alignment() == 2) {
        y = position.y + size.y - border_max().y - total;
    }
    // The box stays inside the borders, so a cut path ends at the frame's right inset.
    const int x = position.x + border_min().x;
    const int width = size.x - border_min().x - border_max().x;
    const HAlignment h = to_h_alignment(h_alignment());
    for (const std::wstring& line : lines) {
        const int height = font().get_text_extent(line).y;
        font().draw_text_ellipsis_start(canvas, gdi_colour(colour()), line, {x, y}, {width, height}, h,
                                        VAlignment::VCenter);
        y += height;
    }
    // Control's paint is called rather than ControlFrame's, because the picture and the text are
    // already drawn here.
    Control::paint(canvas, clip_origin, clip_size);
}

}  // namespace skinner
