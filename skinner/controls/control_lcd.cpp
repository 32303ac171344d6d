/*
 * Lays a text out as rows of pictures, one per character, and paints them. The skin's symbol
 * pictures are kept by character in m_glyphs; layout cuts the text at line feeds and adds up the
 * glyph sizes. Painting measures with the same get_line_extent, so both agree on the room a line
 * takes. The glyphs have to be read before layout measures, while a new text needs only the
 * layout.
 */
#include "skinner/controls/control_lcd.h"

#include <algorithm>

#include "skinner/controls/style.h"
#include "skinner/draw/canvas.h"

namespace skinner {

ControlLCD::ControlLCD(Container* container, const std::wstring& name, int kind)
    : Control(container, name, kind) {
    set_want_focus(false);
    read_properties();
}

ControlLCD::~ControlLCD() = default;

void ControlLCD::read_properties() {
    m_h_alignment = read_alignment(*this, L"HAlignment", false, m_h_alignment);
    m_text = get_string_property(L"Text", m_text);
    read_glyphs();
    layout();
}

void ControlLCD::read_glyphs() {
    m_glyphs.clear();
    const auto read = [this](wchar_t c, const std::wstring& suffix) {
        m_glyphs[c] = get_picture_property(L"Symbol" + suffix, Picture{});
    };
    for (wchar_t c = L'a'; c <= L'z'; ++c) {
        read(c, std::wstring(1, c));
    }
    for (wchar_t c = L'A'; c <= L'Z'; ++c) {
        read(c, std::wstring(1, c));
    }
    for (wchar_t c = L'0'; c <= L'9'; ++c) {
        read(c, std::wstring(1, c));
    }
    // Punctuation and the blank have words as property suffixes, where letters and digits stand
    // for themselves.
    read(L',', L"Comma");
    read(L':', L"Colon");
    read(L'.', L"Dot");
    read(L'-', L"Dash");
    read(L' ', L"Space");
}

void ControlLCD::refresh_properties() {
    Control::refresh_properties();
    read_properties();
}

void ControlLCD::set_text(const std::wstring& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    layout();
    invalidate();
}

// Adds up the widths and takes the greatest height; a line with no known character has neither, so
// it takes no room.
Point ControlLCD::get_line_extent(const std::wstring& line) const {
    Point extent;
    for (wchar_t c : line) {
        const auto it = m_glyphs.find(c);
        if (it != m_glyphs.end()) {
            const Point size = it->second.get_size();
            extent.x += size.x;
            extent.y = std::max(extent.y, size.y);
        }
    }
    return extent;
}

void ControlLCD::layout() {
    // Starts with one line, so even an empty text leaves an entry; a line feed at the end adds an
    // empty line.
    m_lines.assign(1, std::wstring{});
    for (wchar_t c : m_text) {
        if (c == L'\n') {
            m_lines.emplace_back();
        } else {
            m_lines.back() += c;
        }
    }
    m_text_width = 0;
    m_text_height = 0;
    for (const std::wstring& line : m_lines) {
        const Point extent = get_line_extent(line);
        m_text_width = std::max(m_text_width, extent.x);
        m_text_height += extent.y;
    }
}

Point ControlLCD::get_preferred_size() const {
    const Point skin = get_skin_size();
    return {std::max(skin.x, m_text_width), std::max(skin.y, m_text_height)};
}

void ControlLCD::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    const Point p = get_position();
    const Point s = get_size();
    canvas.push_clip(p, s);
    int top = p.y;
    for (const std::wstring& line : m_lines) {
        const Point extent = get_line_extent(line);
        int x = m_h_alignment == 1   ? p.x + (s.x - extent.x) / 2
                : m_h_alignment == 2 ? p.x + s.x - extent.x
                                     : p.x;
        for (wchar_t c : line) {
            const auto it = m_glyphs.find(c);
            if (it != m_glyphs.end()) {
                const Point size = it->second.get_size();
                it->second.draw(canvas, {x, top}, size);
                x += size.x;
            }
        }
        top += extent.y;
    }
    canvas.pop_clip();
    Control::paint(canvas, clip_origin, clip_size);
}

}  // namespace skinner
