/*
 * Bounds-checked access to one row-major pixel buffer; resize sets size and buffer together, and
 * the other methods rely on scanline for the row arithmetic.
 */
#include "device/window/window_surface.h"

#include <algorithm>

namespace device {

void WindowSurface::resize(Size size) {
    m_size = {std::max(0, size.width), std::max(0, size.height)};
    // Clears even when the size stays the same. Row pointers taken earlier must not be used after
    // this, as the buffer may move.
    m_pixels.assign(static_cast<size_t>(m_size.width) * static_cast<size_t>(m_size.height), 0u);
}

uint32_t* WindowSurface::scanline(int y) {
    if (y < 0 || y >= m_size.height) {
        return nullptr;
    }
    return m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_size.width);
}

const uint32_t* WindowSurface::scanline(int y) const {
    return const_cast<WindowSurface*>(this)->scanline(y);
}

uint32_t WindowSurface::pixel(int x, int y) const {
    const uint32_t* row = scanline(y);
    return row != nullptr && x >= 0 && x < m_size.width ? row[x] : 0u;
}

void WindowSurface::set_pixel(int x, int y, uint32_t colour) {
    uint32_t* row = scanline(y);
    if (row != nullptr && x >= 0 && x < m_size.width) {
        row[x] = colour;
    }
}

void WindowSurface::fill(const Rect& rect, uint32_t colour) {
    // Clipping keeps y inside the surface, so scanline cannot return nullptr in the loop.
    const Rect clipped = rect.intersect(Rect{0, 0, m_size.width, m_size.height});
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        uint32_t* row = scanline(y);
        std::fill(row + clipped.left, row + clipped.right, colour);
    }
}

}  // namespace device
