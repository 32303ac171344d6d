#pragma once
// Private to device/gdi: one loaded font at one size, and the glyphs it has rendered so far. Called
// only with the drawing lock held.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/gdi/font.h"

namespace device::gdi_detail {

// One rendered glyph: `ink` holds width x height bytes, 1 where the glyph is drawn.
struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;
};

class FontFace {
  public:
    virtual ~FontFace() = default;
    const FontMetrics& metrics() const { return m_metrics; }
    bool is_underlined() const { return m_underline; }
    // Underline rows below the baseline: first row and thickness.
    int underline_offset() const { return m_underline_offset; }
    int underline_thickness() const { return m_underline_thickness; }
    virtual const std::string& file() const = 0;
    // Characters below U+0020 take no room and show nothing.
    const Glyph& glyph(char32_t c);

  protected:
    virtual Glyph render(char32_t c) = 0;

    FontMetrics m_metrics;
    bool m_underline = false;
    int m_underline_offset = 1;
    int m_underline_thickness = 1;

  private:
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

// Builds the face for a description: the built-in box face, or a FreeType face found through the
// alias table and fontconfig. Null when no face file can be loaded at all.
std::unique_ptr<FontFace> make_font_face(const FontSpec& spec);

// The family fontconfig is asked for: our alias for the handheld's face name, or the name itself.
std::string family_for(std::wstring_view face);

}  // namespace device::gdi_detail
