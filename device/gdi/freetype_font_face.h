#pragma once
// Private to device/gdi: a face file loaded by FreeType at one pixel size, rendered monochrome. Bold and
// italic are synthesised only when the file found is not already bold or italic.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "device/gdi/font_face.h"

namespace device::gdi_detail {

class FreeTypeFontFace : public FontFace {
  public:
    // Null when the file does not load.
    static std::unique_ptr<FreeTypeFontFace> load(const std::string& file, int index, const FontSpec& spec);
    ~FreeTypeFontFace() override;
    const std::string& file() const override { return m_file; }

  protected:
    Glyph render(char32_t c) override;

  private:
    FreeTypeFontFace() = default;
    void set_size(int height);

    FT_Face m_face = nullptr;
    std::string m_file;
    bool m_embolden = false;
    bool m_slant = false;
};

}  // namespace device::gdi_detail
