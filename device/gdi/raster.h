#pragma once
// The raster operations of the device contexts, on pixel buffers. Exact integer code: every result is
// defined to the bit, so tests compare whole images.
//
// `clip` is in destination pixels and must already lie inside the destination buffer. Source pixels
// outside the source buffer are never read; the destination pixels they would have made stay as they
// are. Widths and heights of 0 or less draw nothing.
#include <cstdint>
#include <span>

#include "device/base/geometry.h"
#include "device/gdi/pixel_buffer.h"

namespace device {

// Bit operations between source s and destination d, on all 32 bits; the values are the handheld's.
enum class Rop : uint32_t {
    SrcCopy = 0x00CC0020,    // d = s
    SrcPaint = 0x00EE0086,   // d = d | s
    SrcAnd = 0x008800C6,     // d = d & s
    SrcInvert = 0x00660046,  // d = d ^ s
};

namespace raster {

// Copies a w x h block from (sx, sy) of `src` to `to` (left, top and size) of `dst`.
void blit(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, int sx, int sy,
          Rop rop);

// Nearest neighbour: destination column dx takes source column from.left + (dx * from_w) / to_w (and
// the same for rows), which repeats every pixel exactly n times for a whole enlargement n.
void stretch(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
             Rop rop);

// Like a stretching copy, but source pixels of the key colour (lower 24 bits) are left out.
void transparent(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
                 Colour key);

// Copies of `from` cover `to` in columns left to right and rows top to bottom from its top-left corner,
// the last column and row cut to what is left. Tiles never overlap, so one operation over all tiles
// equals the operation tile by tile.
void tile(PixelBuffer& dst, const Rect& clip, const Rect& to, const PixelBuffer& src, const Rect& from,
          Rop rop);

void fill(PixelBuffer& dst, const Rect& clip, const Rect& area, Pixel value);

// One-pixel solid lines through the points. Each segment leaves out its end point, so a closed figure
// draws every corner once and the polyline's last point stays undrawn.
void polyline(PixelBuffer& dst, const Rect& clip, std::span<const Point> points, Pixel value);

}  // namespace raster
}  // namespace device
