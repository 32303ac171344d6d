// Font handles and the single-line text layout of the device contexts.
#include "device/gdi/font.h"

#include <utility>
#include <vector>

#include "device/gdi/font_face.h"
#include "device/gdi/gdi_state.h"

namespace device {

using namespace gdi_detail;

namespace {

struct FontTables {
    Table<FontFace> fonts;
    std::unique_ptr<FontFace> fallback;  // a DC's font before one is selected
    // Set on the first attempt even if that fails, so a missing fallback is not looked for again
    // on every draw.
    bool fallback_tried = false;
};

// Lives with the drawing state and is used under its lock.
FontTables& tables() {
    // Allocated once and not freed, so no destructor runs on it at program exit.
    static FontTables* t = new FontTables;
    return *t;
}

FontFace* face_of(FontId id) {
    return tables().fonts.find(id.value);
}

FontFace* fallback_face() {
    FontTables& t = tables();
    if (!t.fallback_tried) {
        t.fallback_tried = true;
        FontSpec spec;
        spec.height = -12;
        t.fallback = make_font_face(spec);
    }
    return t.fallback.get();
}

// The DC's selected font, or the fallback when none is selected or it was deleted.
FontFace* face_for_dc(State& s, DcId dc) {
    if (DcRecord* d = s.dc(dc); d != nullptr && d->font) {
        if (FontFace* f = face_of(d->font))
            return f;
    }
    return fallback_face();
}

// The views point into text, which must outlive them. There is at least one line, even for empty
// text, and a trailing newline adds an empty one: "a\r\nb\n" gives "a", "b" and "". In single-line
// mode line breaks stay in the text as ordinary characters.
std::vector<std::wstring_view> split_lines(std::wstring_view text, bool single_line) {
    std::vector<std::wstring_view> lines;
    if (single_line) {
        lines.push_back(text);
        return lines;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L'\n', start);
        std::wstring_view line = text.substr(start, end == std::wstring_view::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::wstring_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The sum of the advances, which is also how far draw_line moves its pen, so measured and drawn
// widths agree.
int line_width(FontFace& face, std::wstring_view line) {
    int width = 0;
    for (wchar_t c : line)
        width += face.glyph(char32_t(c)).advance;
    return width;
}

// Any nonzero ink byte paints the full colour, without blending. The clip must lie within the
// pixel buffer, as it is the only bound on the writes.
void draw_glyph_ink(const Glyph& g, int pen_x, int baseline, const Target& t, const Rect& clip, Pixel ink) {
    for (int gy = 0; gy < g.height; ++gy) {
        // Glyph.top counts rows up from the baseline: with a baseline of 30 and a top of 10 the
        // first row lands on y = 20.
        const int y = baseline - g.top + gy;
        if (y < clip.top || y >= clip.bottom)
            continue;
        Pixel* row = t.pixels->row(y);
        const uint8_t* src = g.ink.data() + size_t(gy) * size_t(g.width);
        for (int gx = 0; gx < g.width; ++gx) {
            const int x = pen_x + g.left + gx;
            if (src[gx] != 0 && x >= clip.left && x < clip.right)
                row[x] = ink;
        }
    }
}

// Draws one line with its top-left corner at (x, y) in pixel coordinates.
void draw_line(FontFace& face, std::wstring_view line, int x, int y, const Target& t, const Rect& clip,
               const DcRecord& dc) {
    const FontMetrics& m = face.metrics();
    const int width = line_width(face, line);
    // The background has to be filled before the glyphs, or it would cover them. It spans the
    // line's own width, not the whole text rectangle.
    if (dc.background_mode == BackgroundMode::Opaque) {
        raster::fill(*t.pixels, clip, Rect::from_size(x, y, width, m.height),
                     pixel_from_colour(dc.background_colour));
    }
    const Pixel ink = pixel_from_colour(dc.text_colour);
    const int baseline = y + m.ascent;
    int pen = x;
    for (wchar_t c : line) {
        const Glyph& g = face.glyph(char32_t(c));
        draw_glyph_ink(g, pen, baseline, t, clip, ink);
        // The pen moves on even when the glyph was clipped away, so later glyphs keep their
        // places.
        pen += g.advance;
    }
    if (face.is_underlined() && width > 0) {
        const Rect bar =
            Rect::from_size(x, baseline + face.underline_offset(), width, face.underline_thickness());
        raster::fill(*t.pixels, clip, bar, ink);
    }
}

// Centre wins if both flags are set. With start 10, room 100 and used 40, centre gives 40 and far
// gives 70; text larger than the room starts before start.
int aligned(int start, int room, int used, uint32_t format, uint32_t centre, uint32_t far) {
    if (format & centre)
        return start + (room - used) / 2;
    if (format & far)
        return start + room - used;
    return start;
}

}  // namespace

FontId create_font(const FontSpec& spec) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::unique_ptr<FontFace> face = make_font_face(spec);
    if (!face)
        return {};
    return FontId{tables().fonts.add(std::move(face))};
}

// Device contexts that selected this font keep its id; face_for_dc then fails to find it and uses
// the fallback.
bool delete_font(FontId font) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return tables().fonts.erase(font.value);
}

std::optional<FontMetrics> get_font_metrics(FontId font) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    FontFace* f = face_of(font);
    if (f == nullptr)
        return std::nullopt;
    return f->metrics();
}

// The name is returned by value, so it is copied while the lock is held. An empty string can mean
// an unknown font or a face with no file, as with the box face.
std::string font_file(FontId font) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    FontFace* f = face_of(font);
    return f == nullptr ? std::string() : f->file();
}

// The id is stored without checking that the font exists. The previous id is returned so the
// caller can restore it; an empty one means either that none was selected or that the DC is
// unknown.
FontId select_font(DcId dc, FontId font) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    if (d == nullptr)
        return {};
    return std::exchange(d->font, font);
}

int draw_text(DcId dc, std::wstring_view text, Rect& rect, uint32_t format) {
    using namespace text_format;
    State& s = state();
    std::lock_guard lock(s.mutex);
    DcRecord* d = s.dc(dc);
    if (d == nullptr)
        return 0;
    FontFace* face = face_for_dc(s, dc);
    if (face == nullptr)
        return 0;
    const FontMetrics& m = face->metrics();
    const bool single = (format & SingleLine) != 0;
    const auto lines = split_lines(text, single);
    const int text_height = int(lines.size()) * m.height;
    // Measuring moves only the right and bottom edges and returns before a target is needed, so
    // nothing is drawn.
    if (format & CalcRect) {
        int widest = 0;
        for (auto line : lines)
            widest = std::max(widest, line_width(*face, line));
        rect.right = rect.left + widest;
        rect.bottom = rect.top + text_height;
        return text_height;
    }
    // Without a drawing target the height is still returned, so layout code gets the same answer.
    const auto t = s.target(dc);
    if (!t)
        return text_height;
    // The rectangle is relative to the DC's origin, while drawing works in pixel coordinates.
    const Rect box{rect.left + t->origin.x, rect.top + t->origin.y, rect.right + t->origin.x,
                   rect.bottom + t->origin.y};
    // NoClip lifts only the limit of the rectangle; the target's own clip still applies.
    const Rect clip = (format & NoClip) ? t->clip : t->clip.intersect(box);
    // Vertical alignment is for single-line text only; several lines start at the top whatever the
    // flags say.
    int y = single ? aligned(box.top, box.height(), m.height, format, VCenter, Bottom) : box.top;
    for (auto line : lines) {
        // Each line is aligned by its own width, so centred lines of different lengths start at
        // different x.
        const int x = aligned(box.left, box.width(), line_width(*face, line), format, Center, Right);
        draw_line(*face, line, x, y, *t, clip, *d);
        y += m.height;
    }
    return text_height;
}

// Measures the text as one line: line breaks are not split, as in draw_text with SingleLine.
Size get_text_extent(DcId dc, std::wstring_view text) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.dc(dc) == nullptr)
        return {};
    FontFace* face = face_for_dc(s, dc);
    if (face == nullptr)
        return {};
    return {line_width(*face, text), face->metrics().height};
}

}  // namespace device
