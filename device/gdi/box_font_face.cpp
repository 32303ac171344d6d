// The built-in test face: exact, known pixels on every machine.
#include "device/gdi/box_font_face.h"

namespace device::gdi_detail {

BoxFontFace::BoxFontFace(const FontSpec& spec) {
    int em = spec.height < 0 ? -spec.height : spec.height;
    if (spec.height > 0)
        em = spec.height;  // cell height equals the em height for this face
    if (em == 0)
        em = 12;
    m_metrics.em = em;
    m_metrics.ascent = (em * 4 + 4) / 5;
    m_metrics.descent = em - m_metrics.ascent;
    m_metrics.height = em;
    m_underline = spec.underline;
    m_bold = spec.weight >= 700;
}

Glyph BoxFontFace::render(char32_t c) {
    Glyph g;
    g.advance = std::max(2, m_metrics.em / 2) + (m_bold ? 1 : 0);
    if (c == U' ')
        return g;
    if (c == U'\u2026') {
        // The ellipsis: dots in every other column on the row above the baseline, so it shows in tests.
        g.width = g.advance - 1;
        g.top = 1;
        g.height = 1;
        for (int x = 0; x < g.width; ++x)
            g.ink.push_back(x % 2 == 0 ? 1 : 0);
        return g;
    }
    // The box leaves one column free on the right and fills from the top of the em to the baseline.
    g.left = 0;
    g.width = g.advance - 1;
    g.top = m_metrics.ascent;
    g.height = m_metrics.ascent;
    g.ink.assign(size_t(g.width) * size_t(g.height), 1);
    return g;
}

}  // namespace device::gdi_detail
