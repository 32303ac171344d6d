/*
 * Holds 32-bit pixels that GDI can draw into through a DC and that the code can also change
 * directly through a table of row pointers. The constructor makes the bitmap, the row table and
 * the DC in that order, and the pixel loops take their bounds from the table. Blending reads the
 * alpha in the top byte of the foreground's pixels, so that byte has to be filled in before
 * blend_from runs.
 */
#include "skinner/draw/alpha_buffer.h"

#include "device/gdi/gdi.h"

namespace skinner {

void RowTable::attach(void* base, int width, int height, ptrdiff_t stride) {
    m_base = static_cast<uint8_t*>(base);
    m_width = width;
    m_height = height;
    m_stride = stride;
    if (m_rows.size() < size_t(height))
        m_rows.resize(size_t(height));
    // `base` is the lowest address in either case. With height 3 and stride -8 the first row
    // starts at base + 16, and the next ones at base + 8 and base.
    uint8_t* start = stride >= 0 ? m_base : m_base - stride * (height - 1);
    for (int i = 0; i < height; ++i)
        m_rows[size_t(i)] = reinterpret_cast<device::Pixel*>(start + i * stride);
}

AlphaBuffer::AlphaBuffer(device::DcId like, int width, int height) {
    device::Pixel* bits = nullptr;
    // The negative height asks GDI for a top-down bitmap, so row 0 comes first in memory and the
    // stride is positive.
    m_bitmap = device::create_dib_section(width, -height, &bits);
    // Without a bitmap the row table stays 0 by 0 and the DC unset, so is_valid is false and the
    // pixel loops do nothing.
    if (!m_bitmap)
        return;
    m_rows.attach(bits, width, height, ptrdiff_t(width) * 4);
    m_dc = device::create_compatible_dc(like);
    m_previous = device::select_bitmap(m_dc, m_bitmap);
}

AlphaBuffer::~AlphaBuffer() {
    // The bitmap is selected out before it is deleted, because GDI does not delete one that a DC
    // still holds.
    if (m_dc) {
        device::select_bitmap(m_dc, m_previous);
        device::delete_dc(m_dc);
    }
    if (m_bitmap)
        device::delete_bitmap(m_bitmap);
}

void AlphaBuffer::fill(const device::Rect& rect, device::Pixel value) {
    const device::Rect r = rect.intersect({0, 0, width(), height()});
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(row(y) + r.left, row(y) + r.right, value);
}

void AlphaBuffer::set_alpha(uint8_t alpha) {
    const device::Pixel a = device::Pixel(alpha) << 24;
    for (int y = 0; y < height(); ++y) {
        device::Pixel* p = row(y);
        for (int x = 0; x < width(); ++x)
            p[x] = (p[x] & 0x00FFFFFF) | a;
    }
}

void AlphaBuffer::shift_to_alpha() {
    for (int y = 0; y < height(); ++y) {
        device::Pixel* p = row(y);
        for (int x = 0; x < width(); ++x)
            p[x] <<= 24;
    }
}

device::Pixel blend_pixel(device::Pixel s, device::Pixel d) {
    const uint32_t a = s >> 24;
    // The extra 1 starts at alpha 128: 127 stays 127, 128 becomes 129 and 255 becomes 256, which
    // leaves 0 for `rest`.
    const uint32_t weight = a + (a >> 7);  // 0 .. 256
    const uint32_t rest = 256 - weight;
    // Red and blue together, then green alone: the products of one pair never reach the other's bits.
    const uint32_t rb = (((s & 0x00FF00FF) * weight + (d & 0x00FF00FF) * rest) >> 8) & 0x00FF00FF;
    // Alpha 128 with green 200 over green 100 gives (200 * 129 + 100 * 127) / 256 = 150. As the
    // weights add up to 256, the sums fit in 32 bits.
    const uint32_t g = (((s & 0x0000FF00) * weight + (d & 0x0000FF00) * rest) >> 8) & 0x0000FF00;
    return (d & 0xFF000000) | rb | g;
}

// The loops run over this buffer's size, so the foreground must be at least as wide and as high.
void AlphaBuffer::blend_from(const AlphaBuffer& foreground) {
    for (int y = 0; y < height(); ++y) {
        device::Pixel* d = row(y);
        const device::Pixel* s = foreground.row(y);
        for (int x = 0; x < width(); ++x)
            d[x] = blend_pixel(s[x], d[x]);
    }
}

}  // namespace skinner
