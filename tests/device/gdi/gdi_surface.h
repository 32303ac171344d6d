/*
 * Creates a bitmap and a DC, selects one into the other and fills the whole area, so a test can
 * draw through dc() and read the result back through at() or pixels().
 */
#pragma once
// A bitmap selected into its own memory DC, for tests: made and freed with the object.
#include "device/gdi/gdi.h"

namespace testing_support {

class GdiSurface {
  public:
    GdiSurface(int width, int height, device::Colour fill = 0) {
        m_bitmap = device::create_bitmap(width, height);
        m_dc = device::create_compatible_dc();
        m_previous = device::select_bitmap(m_dc, m_bitmap);
        device::fill_rect(m_dc, {0, 0, width, height}, fill);
    }
    ~GdiSurface() {
        // The earlier bitmap goes back first, so that ours is no longer selected when it is
        // deleted.
        device::select_bitmap(m_dc, m_previous);
        device::delete_dc(m_dc);
        device::delete_bitmap(m_bitmap);
    }
    GdiSurface(const GdiSurface&) = delete;
    GdiSurface& operator=(const GdiSurface&) = delete;

    device::DcId dc() const { return m_dc; }
    device::BitmapId bitmap() const { return m_bitmap; }
    device::PixelBuffer& pixels() const { return *device::bitmap_pixels(m_bitmap); }
    // The mask leaves the 24 colour bits, comparable with rgb().
    device::Colour at(int x, int y) const { return device::colour_from_pixel(pixels().at(x, y)) & 0xFFFFFF; }

  private:
    device::BitmapId m_bitmap;
    device::BitmapId m_previous;
    device::DcId m_dc;
};

}  // namespace testing_support
