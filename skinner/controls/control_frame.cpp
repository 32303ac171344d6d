/*
 * Breaks a text into lines and paints them over a picture. Skin properties, a new text and, when
 * wrapping, a new width all lead to layout_text, which fills m_lines and m_text_extent; painting
 * and the preferred size start from those results. The wrapping itself needs no control or font,
 * only a function that measures a piece. A single line is aligned by the font's drawing call,
 * while several lines are stacked by hand under a clip.
 */
#include "skinner/controls/control_frame.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "skinner/controls/style.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"

namespace skinner {

namespace {

constexpr wchar_t kEllipsis = 0x2026;

// The scan of the wrapping: a line start and the last blank a line may end at.
class FrameWrapper {
  public:
    // Text and measure are held by reference, so the object must not outlive the call that builds
    // it.
    FrameWrapper(const std::wstring& text, int width, const std::function<int(std::wstring_view)>& measure,
                 std::wstring_view token)
        : m_text(text), m_width(width), m_measure(measure), m_token(token) {}

    // A blank is first tested as a line end and only then becomes the candidate, so a line too
    // wide falls back to the blank before it. With one unit per character and a width of 5, "ab cd
    // ef" passes at 5, fails at 8 and gives "ab cd" and "ef".
    std::vector<std::wstring> run() {
        size_t i = 0;
        while (i < m_text.size()) {
            const wchar_t c = m_text[i];
            if (c <= 32) {
                emit(i, false);
                m_candidate = i;
                if (c == L'\n') {
                    emit(i, true);
                }
                ++i;
            } else if (!m_token.empty() && m_text.compare(i, m_token.size(), m_token) == 0) {
                // As at a line feed: a line too wide first ends at its last blank, so the words before
                // the token stay on a line of their own instead of being dropped.
                emit(i, false);
                m_candidate = i;
                emit(i, true);
                i += m_token.size();
                // emit skips one character only, so the start is set again behind the whole token.
                m_start = m_candidate = i;
            } else {
                ++i;
            }
        }
        // The first call may end a line at the last blank, the second always adds the rest, so an
        // empty text, or one ending in a line feed, still yields an empty last line.
        emit(m_text.size(), false);
        emit(m_text.size(), true);
        return std::move(m_lines);
    }

  private:
    // Judges the piece from the line start to p. If it is too wide and has a blank to go back to,
    // the line ends there and that blank is dropped; otherwise only a forced call ends a line, at
    // p. A single word wider than the width has no such blank and stays whole.
    void emit(size_t p, bool forced) {
        const std::wstring_view piece = std::wstring_view(m_text).substr(m_start, p - m_start);
        if (m_measure(piece) > m_width && m_candidate > m_start) {
            m_lines.emplace_back(m_text.substr(m_start, m_candidate - m_start));
            m_start = m_candidate = m_candidate + 1;
        } else if (forced) {
            m_lines.emplace_back(piece);
            m_start = m_candidate = p + 1;
        }
    }

    const std::wstring& m_text;
    const int m_width;
    const std::function<int(std::wstring_view)>& m_measure;
    const std::wstring_view m_token;
    size_t m_start = 0;
    size_t m_candidate = 0;
    std::vector<std::wstring> m_lines;
};

}  // namespace

std::vector<std::wstring> wrap_frame_text(const std::wstring& text, int width,
                                          const std::function<int(std::wstring_view)>& measure,
                                          std::wstring_view line_break_token) {
    return FrameWrapper(text, width, measure, line_break_token).run();
}

ControlFrame::ControlFrame(Container* container, const std::wstring& name, int kind)
    : Control(container, name, kind) {
    set_want_focus(false);
    read_properties();
}

ControlFrame::~ControlFrame() = default;

void ControlFrame::read_properties() {
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_h_alignment = read_alignment(*this, L"HAlignment", false, 1);
    m_v_alignment = read_alignment(*this, L"VAlignment", true, 1);
    m_picture = get_picture_property(L"Normal", m_picture);
    m_font = get_font_property(L"Normal", Font{});
    m_colour = get_color_property(L"Normal", m_colour);
    m_colour_disabled = get_color_property(L"Disabled", m_colour);
    m_text = get_string_property(L"Text", m_text);
    m_wrap = get_integer_property(L"Wrap", 0) != 0;
    m_auto_size = get_integer_property(L"AutoSize", 0) != 0;
    m_ellipsis = get_integer_property(L"Ellipsis", 0) != 0;
    // Comes last because the layout needs the borders, font and flags read above. From the
    // constructor this virtual call runs ControlFrame's own version, not a subclass's.
    layout_text(m_text);
}

void ControlFrame::set_text(const std::wstring& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    layout_text(m_text);
    invalidate();
}

void ControlFrame::set_rect(Point position, Point size) {
    // Compared before the base class takes the new size; the height has no part in where lines
    // break.
    const bool new_width = size.x != get_size().x;
    Control::set_rect(position, size);
    if (m_wrap && new_width) {
        layout_text(m_text);
    }
}

void ControlFrame::set_picture(const Picture& picture) {
    m_picture = picture;
    invalidate();
}

void ControlFrame::layout_text(const std::wstring& text) {
    m_lines.clear();
    if (m_wrap) {
        const int width = get_size().x - m_border_min.x - m_border_max.x;
        const std::function<int(std::wstring_view)> measure = [this](std::wstring_view piece) {
            return m_font.get_text_extent(piece).x;
        };
        m_lines = wrap_frame_text(text, width, measure, m_line_break_token);
    } else {
        m_lines.push_back(text);
    }
    // The extent starts with the borders alone and takes in the text only with AutoSize: borders
    // of {4, 2} on both sides and two lines of 30x12 and 50x12 give 58x28.
    m_text_extent = {m_border_min.x + m_border_max.x, m_border_min.y + m_border_max.y};
    if (m_auto_size) {
        int widest = 0;
        for (const std::wstring& line : m_lines) {
            const Point extent = m_font.get_text_extent(line);
            widest = std::max(widest, extent.x);
            m_text_extent.y += extent.y;
        }
        m_text_extent.x += widest;
    }
}

Point ControlFrame::get_preferred_size() const {
    const Point skin = get_skin_size();
    return {std::max(skin.x, m_text_extent.x), std::max(skin.y, m_text_extent.y)};
}

void ControlFrame::refresh_properties() {
    Control::refresh_properties();
    read_properties();
}

void ControlFrame::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    const Point position = get_position();
    const Point size = get_size();
    m_picture.draw(canvas, position, size);
    if (m_lines.size() == 1) {
        Point top_left{position.x + m_border_min.x, position.y + m_border_min.y};
        Point box{size.x - m_border_min.x - m_border_max.x, size.y - m_border_min.y - m_border_max.y};
        // Centred text may use the borders too: growing by the smaller one on both sides keeps the
        // centre and stays inside the control. Borders of 6 and 2 in a height of 20 turn a box
        // from 6 to 18 into one from 4 to 20, with the centre at 12 both times.
        if (m_v_alignment == 1) {
            const int grow = std::min(m_border_min.y, m_border_max.y);
            top_left.y -= grow;
            box.y += 2 * grow;
        }
        const HAlignment h = to_h_alignment(m_h_alignment);
        const VAlignment v = to_v_alignment(m_v_alignment);
        if (m_ellipsis) {
            m_font.draw_text_ellipsis_end(canvas, gdi_colour(colour()), m_lines[0], top_left, box, h, v);
        } else {
            m_font.draw_text(canvas, gdi_colour(colour()), m_lines[0], top_left, box, h, v);
        }
    } else {
        canvas.push_clip(position, size);
        paint_lines(canvas);
        canvas.pop_clip();
    }
    Control::paint(canvas, clip_origin, clip_size);
}

void ControlFrame::paint_lines(Canvas& canvas) {
    const Point position = get_position();
    const Point size = get_size();
    std::vector<int> heights;
    int total = 0;
    for (const std::wstring& line : m_lines) {
        heights.push_back(m_font.get_text_extent(line).y);
        total += heights.back();
    }
    int top = m_border_min.y;
    if (m_v_alignment == 1) {
        top = m_border_min.y + std::max((size.y - total) / 2, 0);
    } else if (m_v_alignment == 2) {
        // Can be negative for a text taller than the box; the last line still ends at the lower
        // border.
        top = size.y - m_border_max.y - total;
    }
    const int left = position.x + m_border_min.x;
    const int width = size.x - m_border_min.x - m_border_max.x;
    const int bottom = position.y + size.y - m_border_max.y;
    int y = position.y + top;
    const HAlignment h = to_h_alignment(m_h_alignment);
    const device::Colour colour = gdi_colour(this->colour());
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The first line that does not fit whole ends the painting: three lines of 12 in a box of
        // 30 show two, as 12 is more than the 6 left.
        if (heights[i] > bottom - y) {
            if (m_ellipsis) {
                m_font.draw_text(canvas, colour, std::wstring(1, kEllipsis), {left, bottom - heights[i]},
                                 {width, heights[i]}, h, VAlignment::Top);
            }
            return;
        }
        const Point origin{left, y};
        const Point box{width, bottom - y};
        if (m_ellipsis) {
            m_font.draw_text_ellipsis_end(canvas, colour, m_lines[i], origin, box, h, VAlignment::Top);
        } else {
            m_font.draw_text(canvas, colour, m_lines[i], origin, box, h, VAlignment::Top);
        }
        y += heights[i];
    }
}

}  // namespace skinner
