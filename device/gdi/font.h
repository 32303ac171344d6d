#pragma once
// Fonts and single-line text for the device contexts.
//
// Faces are found through fontconfig, after one table of our own maps the handheld's face names to
// faces a Linux desktop has ("Tahoma" and "Arial" to a sans face, "Courier New" to a mono face), so an
// unknown face never fails: it falls back. Glyphs come from FreeType, rendered monochrome: text is one
// colour with no blended edge pixels, so it looks the same on every background.
//
// Sizes follow the handheld's font record: a negative height is the em height in pixels, a positive one
// the cell height (ascent + descent). Ascent and descent come from the face's Windows metrics (OS/2
// usWinAscent and usWinDescent), advances are whole hinted pixels, without kerning.
//
// The face named kTestBoxFace is built in and needs no file: every character from '!' up is a filled box
// of half the em height's advance, and the space is empty. Tests use it where exact pixels matter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/base/geometry.h"
#include "device/gdi/gdi_ids.h"

namespace device {

inline constexpr std::wstring_view kTestBoxFace = L"Tlx Test Boxes";

struct FontSpec {
    int height = 0;    // < 0: em height in pixels; > 0: cell height; 0: a 12-pixel em
    int weight = 400;  // 700 and above is bold
    bool italic = false;
    bool underline = false;
    std::wstring face;  // at most 31 characters are used
};

struct FontMetrics {
    int height = 0;  // ascent + descent: the line height
    int ascent = 0;
    int descent = 0;
    int em = 0;  // pixels per em
};

// Never fails for an unknown face; an empty handle only when no face at all can be loaded.
FontId create_font(const FontSpec& spec);
bool delete_font(FontId font);
std::optional<FontMetrics> get_font_metrics(FontId font);
// The font file the face was resolved to (empty for the built-in test face), for logs and tests.
std::string font_file(FontId font);

// Selects the font into the DC for its text calls and answers the previous one (empty: the DC's own
// default font, the sans face at a 12-pixel em).
FontId select_font(DcId dc, FontId font);

// The handheld's DrawText flags that the program uses.
namespace text_format {
inline constexpr uint32_t Left = 0x0;
inline constexpr uint32_t Center = 0x1;
inline constexpr uint32_t Right = 0x2;
inline constexpr uint32_t Top = 0x0;
inline constexpr uint32_t VCenter = 0x4;  // with SingleLine only
inline constexpr uint32_t Bottom = 0x8;   // with SingleLine only
inline constexpr uint32_t SingleLine = 0x20;
inline constexpr uint32_t NoClip = 0x100;
inline constexpr uint32_t CalcRect = 0x400;
inline constexpr uint32_t NoPrefix = 0x800;
}  // namespace text_format

// Draws text in the rectangle with the DC's font, text colour and background mode; clipped to the
// rectangle (unless NoClip) and the DC's clip. Without SingleLine the text breaks at line feeds and
// vertical alignment does not apply. '&' is always drawn as itself. Characters below U+0020 take no
// room. With CalcRect nothing is drawn: the rectangle's right and bottom are set to fit the text.
// Answers the height of the text (lines x line height), or 0 for a stale DC.
int draw_text(DcId dc, std::wstring_view text, Rect& rect, uint32_t format);

// Width of one line of text and the font's line height.
Size get_text_extent(DcId dc, std::wstring_view text);

}  // namespace device
