#pragma once
// Private to device/gdi: the built-in face of filled boxes (see kTestBoxFace in font.h). For an em of e
// pixels: ascent (4e + 4) / 5, descent the rest, advance max(2, e / 2) (+1 when bold); each glyph fills
// its advance less one column, from the ascent line down to the baseline. U+2026 is a row of dots in
// every other column just above the baseline.
#include <string>

#include "device/gdi/font_face.h"

namespace device::gdi_detail {

class BoxFontFace : public FontFace {
  public:
    explicit BoxFontFace(const FontSpec& spec);
    const std::string& file() const override { return m_file; }

  protected:
    Glyph render(char32_t c) override;

  private:
    std::string m_file;
    bool m_bold = false;
};

}  // namespace device::gdi_detail
