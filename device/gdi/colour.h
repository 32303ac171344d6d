#pragma once
// Colours as the program names them and pixels as they are stored.
//
// `Colour` keeps the handheld's layout 0x00BBGGRR (red in the low byte). A pixel of a 32-bit bitmap is a
// uint32_t 0xAARRGGBB, i.e. bytes blue, green, red, alpha in memory. Compatible bitmaps keep the top byte
// 0; only alpha buffers give it a meaning.
#include <cstdint>

namespace device {

using Colour = uint32_t;
using Pixel = uint32_t;

// What get_pixel answers for a point outside the bitmap or the clip.
inline constexpr Colour kInvalidColour = 0xFFFFFFFF;

constexpr Colour rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return Colour(red) | (Colour(green) << 8) | (Colour(blue) << 16);
}
constexpr Pixel pixel_from_colour(Colour c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr Colour colour_from_pixel(Pixel p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

}  // namespace device
