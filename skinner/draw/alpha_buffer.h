#pragma once
// A 32-bit top-down pixel buffer (a DIB section, bytes blue, green, red, alpha) for blending pictures
// whose mask holds levels of opacity, with a row table over its pixels and a DC to draw into it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/base/geometry.h"
#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"

namespace skinner {

// Row pointers over a pixel block. A negative stride means the first row is the last in memory.
class RowTable {
  public:
    // `stride` in bytes.
    void attach(void* base, int width, int height, ptrdiff_t stride);
    device::Pixel* row(int y) const { return m_rows[size_t(y)]; }
    int width() const { return m_width; }
    int height() const { return m_height; }

  private:
    uint8_t* m_base = nullptr;
    int m_width = 0;
    int m_height = 0;
    ptrdiff_t m_stride = 0;
    std::vector<device::Pixel*> m_rows;
};

class AlphaBuffer {
  public:
    AlphaBuffer(device::DcId like, int width, int height);
    ~AlphaBuffer();
    AlphaBuffer(const AlphaBuffer&) = delete;
    AlphaBuffer& operator=(const AlphaBuffer&) = delete;

    bool is_valid() const { return bool(m_dc); }
    device::DcId dc() const { return m_dc; }
    int width() const { return m_rows.width(); }
    int height() const { return m_rows.height(); }
    device::Pixel* row(int y) const { return m_rows.row(y); }

    // Writes the value into every pixel of the rectangle (cut to the buffer).
    void fill(const device::Rect& rect, device::Pixel value);
    void set_alpha(uint8_t alpha);
    // Moves every pixel left by 24 bits: a mask's blue level becomes the alpha, the colour bits 0.
    void shift_to_alpha();
    // Blends `foreground` (with its alpha) onto this buffer's pixels.
    void blend_from(const AlphaBuffer& foreground);

  private:
    device::BitmapId m_bitmap;
    device::BitmapId m_previous;
    device::DcId m_dc;
    RowTable m_rows;
};

// One pixel s of alpha a (top byte) over d, per channel: (a' s + (256 - a') d) / 256 with a' = a + a/128,
// so a = 0 keeps d and a = 255 gives s exactly. The result's alpha byte is d's.
device::Pixel blend_pixel(device::Pixel s, device::Pixel d);

}  // namespace skinner
