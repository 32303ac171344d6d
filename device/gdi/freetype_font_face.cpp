/*
 * Loads a font file through FreeType, fixes it at one pixel size and turns its outlines into
 * one-byte-per-pixel glyphs. load() opens the face, decides which styles must be synthesised and
 * then calls set_size(), which has to run before any glyph is loaded. render() follows the same
 * path for each character: load the outline, alter it if needed, rasterise it, and copy the result
 * out of FreeType's slot.
 */
#include "device/gdi/freetype_font_face.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>

namespace device::gdi_detail {
namespace {

// One FreeType library for the process; used only under the drawing lock.
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return lib;
}

// Font units to pixels at the given em, rounded to nearest.
int to_pixels(long units, int em, int units_per_em) {
    return int(std::lround(double(units) * em / double(units_per_em)));
}

}  // namespace

std::unique_ptr<FreeTypeFontFace> FreeTypeFontFace::load(const std::string& file, int index,
                                                         const FontSpec& spec) {
    if (library() == nullptr)
        return nullptr;
    std::unique_ptr<FreeTypeFontFace> font(new FreeTypeFontFace);
    // A face that opened but is not scalable is closed by the destructor when `font` goes out of
    // scope.
    if (FT_New_Face(library(), file.c_str(), index, &font->m_face) != 0 || !FT_IS_SCALABLE(font->m_face)) {
        return nullptr;
    }
    font->m_file = file;
    font->m_underline = spec.underline;
    // Needs the open face: its style flags tell whether the file found already supplies the bold
    // or italic asked for.
    font->m_embolden = spec.weight >= 700 && !(font->m_face->style_flags & FT_STYLE_FLAG_BOLD);
    font->m_slant = spec.italic && !(font->m_face->style_flags & FT_STYLE_FLAG_ITALIC);
    font->set_size(spec.height);
    return font;
}

FreeTypeFontFace::~FreeTypeFontFace() {
    if (m_face != nullptr)
        FT_Done_Face(m_face);
}

void FreeTypeFontFace::set_size(int height) {
    const int upem = m_face->units_per_EM > 0 ? m_face->units_per_EM : 2048;
    long win_ascent = m_face->ascender;
    // FreeType gives the descender as a negative number below the baseline, while usWinDescent is
    // positive. These values serve only when the face has no OS/2 table.
    long win_descent = -m_face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2)); os2 != nullptr) {
        win_ascent = os2->usWinAscent;
        win_descent = os2->usWinDescent;
    }
    // At least 1, because the cell is a divisor below.
    const long cell = std::max(1L, win_ascent + win_descent);
    int em = 12;
    if (height < 0)
        em = -height;
    // With 2048 units per em, ascent 1901 and descent 483, a height of 20 gives em 17, ascent 16
    // and descent 4. Each value is rounded on its own, so the line height can miss the request: 23
    // gives em 20, then 19 + 5 = 24.
    if (height > 0)
        em = std::max(1, int(std::lround(double(height) * upem / double(cell))));
    FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(em));
    m_metrics.em = em;
    m_metrics.ascent = to_pixels(win_ascent, em, upem);
    m_metrics.descent = to_pixels(win_descent, em, upem);
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    // The position is negative below the baseline, hence the sign change. Both underline values
    // stay at 1 or more so that small sizes keep a visible line.
    m_underline_offset = std::max(1, to_pixels(-m_face->underline_position, em, upem));
    m_underline_thickness = std::max(1, to_pixels(m_face->underline_thickness, em, upem));
}

Glyph FreeTypeFontFace::render(char32_t c) {
    Glyph g;
    const FT_UInt index = FT_Get_Char_Index(m_face, FT_ULong(c));
    // A character the face lacks has index 0, which loads the face's missing-glyph shape rather
    // than failing.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_MONO) != 0)
        return g;
    FT_GlyphSlot slot = m_face->glyph;
    // Both effects work on the outline, so they must come before FT_Render_Glyph replaces it with
    // a bitmap. Emboldening also widens the advance, which is read afterwards.
    if (m_slant)
        FT_GlyphSlot_Oblique(slot);
    if (m_embolden)
        FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return g;
    // The advance is in 1/64 pixel; adding 32 rounds to nearest, so 480 (7.5 pixels) becomes 8.
    g.advance = int((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.height = int(slot->bitmap.rows);
    g.ink.assign(size_t(g.width) * size_t(g.height), 0);
    const FT_Bitmap& bm = slot->bitmap;
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // Mono rows pack eight pixels to a byte, leftmost in the high bit: x = 10 is byte 1,
            // shifted right by 5.
            const bool on =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            g.ink[size_t(y) * size_t(g.width) + size_t(x)] = on ? 1 : 0;
        }
    }
    return g;
}

}  // namespace device::gdi_detail
