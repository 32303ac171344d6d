#pragma once
// The pixels of one top-level window: a 32-bit buffer (0x00RRGGBB, top byte unused) the size of the window.
// Paint code draws into it (the drawing layer puts device contexts over it); the screen's compositor
// copies it to the device screen. Children draw into their top-level window's surface.
// Touched on the UI thread only.
#include <cstdint>
#include <vector>

#include "device/base/geometry.h"

namespace device {

class WindowSurface {
  public:
    WindowSurface() = default;
    explicit WindowSurface(Size size) { resize(size); }

    Size size() const { return m_size; }
    int width() const { return m_size.width; }
    int height() const { return m_size.height; }
    // Pixels per row (equal to the width).
    int stride() const { return m_size.width; }
    // A new size clears the pixels to 0.
    void resize(Size size);

    uint32_t* data() { return m_pixels.data(); }
    const uint32_t* data() const { return m_pixels.data(); }
    // Row y, or nullptr outside the surface.
    uint32_t* scanline(int y);
    const uint32_t* scanline(int y) const;
    // 0 outside the surface.
    uint32_t pixel(int x, int y) const;
    void set_pixel(int x, int y, uint32_t colour);
    // Fills the part of `rect` that lies inside the surface.
    void fill(const Rect& rect, uint32_t colour);

  private:
    Size m_size;
    std::vector<uint32_t> m_pixels;
};

}  // namespace device
