#pragma once
// Values that skin lookups hand out. Pictures and fonts are described, not loaded: the picture and font
// layers turn a description into a drawable handle (FIXME: once those layers are merged, the getters
// return their handles built from these records).
#include <cstdint>
#include <string>

namespace skinner {

struct SkinPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SkinPoint&) const = default;
};

// Red, green, blue and a fourth byte that drawing ignores, in stored order.
struct SkinColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t extra = 0;
    bool operator==(const SkinColor&) const = default;
};

// A part of a picture of the skin's picture list, as a nine-part grid in screen pixels (already scaled).
struct SkinPicture {
    int index = -1;     // in the picture list; -1: no picture
    std::wstring name;  // picture name without extension
    SkinPoint origin;
    SkinPoint border_min;
    SkinPoint border_max;
    SkinPoint end;
    bool stretch = false;  // the middle stretches (true) or tiles (false)
    int scale = 1;
    bool is_set() const { return index >= 0; }
    bool operator==(const SkinPicture&) const = default;
};

// A font of the skin's font list: "height bold italic underline face" at 96 ppi times the scale.
struct SkinFont {
    int index = -1;  // in the font list; -1: no font
    std::wstring description;
    int scale = 1;
    bool is_set() const { return index >= 0; }
    bool operator==(const SkinFont&) const = default;
};

}  // namespace skinner
