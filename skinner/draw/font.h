#pragma once
// A font of the skin, made from a description text "height bold italic underline face" (for example
// "14 1 0 0 Tahoma") at the skin's scale, and shared through one process-wide cache keyed by (scale,
// text). The handle is a cache reference and a scale; copies share the font. The cache lives while any
// handle lives, and an entry while any handle refers to it. UI thread only.
#include <map>
#include <string>
#include <string_view>

#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"
#include "skinner/draw/point.h"
#include "skinner/skin/shared_cache.h"

namespace skinner {

class Canvas;

struct FontKey {
    std::wstring description;
    int scale = 1;
    // Scale first, then the text in ordinal order.
    bool operator<(const FontKey& other) const {
        return scale != other.scale ? scale < other.scale : description < other.description;
    }
};

// One created font; none when the description did not parse. Deletes its font when destroyed.
class FontRep {
  public:
    FontRep(std::wstring_view description, int scale);
    ~FontRep();
    FontRep(const FontRep&) = delete;
    FontRep& operator=(const FontRep&) = delete;

    device::FontId font() const { return m_font; }
    // The font record's height: -(points x scale x 96) / 72, negative for a character height.
    int logical_height() const { return m_logical_height; }
    int weight() const { return m_weight; }
    bool is_italic() const { return m_italic; }
    bool is_underlined() const { return m_underline; }
    const std::wstring& face() const { return m_face; }

  private:
    device::FontId m_font;
    int m_logical_height = 0;
    int m_weight = 0;
    bool m_italic = false;
    bool m_underline = false;
    std::wstring m_face;
};

class Font {
  public:
    Font();
    explicit Font(int scale);
    Font(const Font& other);
    Font& operator=(const Font& other);  // keeps this handle's scale
    ~Font();

    // Takes the description from [first, last), releasing the old entry; answers `last`. Always
    // succeeds: a text that does not parse gives an entry without a font.
    const wchar_t* set_spec(const wchar_t* first, const wchar_t* last);
    void set_spec(std::wstring_view description) {
        set_spec(description.data(), description.data() + description.size());
    }
    const FontRep* get_rep() const;
    int scale() const { return m_scale; }
    void set_scale(int scale) { m_scale = scale; }
    void release();

    // Width and height of a text as drawn with this font; (0, 0) for an empty handle.
    Point get_text_extent(std::wstring_view text) const;
    // One line in the box from origin to origin + size. Nothing for an empty handle.
    void draw_text(Canvas& canvas, device::Colour colour, std::wstring_view text, Point origin, Point size,
                   HAlignment h, VAlignment v) const;
    // The text that the shortening draws call draw for a box `width` pixels wide: the text itself when
    // it is narrower than the box, else the longest prefix that fits with a margin of one ellipsis
    // followed by U+2026, or U+2026 followed by the longest suffix whose width plus one ellipsis stays
    // below the box width.
    std::wstring fit_end(std::wstring_view text, int width) const;
    std::wstring fit_start(std::wstring_view text, int width) const;
    // Shortened with U+2026 at the end when it does not fit.
    void draw_text_ellipsis_end(Canvas& canvas, device::Colour colour, std::wstring_view text, Point origin,
                                Point size, HAlignment h, VAlignment v) const;
    // Shortened with U+2026 at the start (paths: their end stays visible).
    void draw_text_ellipsis_start(Canvas& canvas, device::Colour colour, std::wstring_view text, Point origin,
                                  Point size, HAlignment h, VAlignment v) const;

    // The number of entries in the cache, 0 when the cache does not exist (for tests).
    static size_t cache_size();

  private:
    using Cache = SharedCache<FontKey, FontRep>;
    Cache::Slot* m_entry = nullptr;
    int m_scale = 1;
};

}  // namespace skinner
