#pragma once
// The pixels of one bitmap: 32 bits each (see colour.h), with rows either top-down or bottom-up in
// memory, as a DIB section of either orientation lays them out. `row(y)` always gives the row that is y
// pixels from the top, so the raster code never cares about the orientation.
//
// A buffer either owns its pixels or views memory that someone else owns (a window surface); a copy of
// an owning buffer owns a copy of the pixels, a copy of a view is another view of the same memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/gdi/colour.h"

namespace device {

enum class RowOrder { TopDown, BottomUp };

class PixelBuffer {
  public:
    PixelBuffer() = default;
    // All pixels start at 0 (black, alpha 0). Sizes must be positive; callers check them.
    PixelBuffer(int width, int height, RowOrder order = RowOrder::TopDown);
    // A view of top-down memory with rows `stride` pixels apart; the memory must outlive the view.
    static PixelBuffer view(Pixel* first_row, int width, int height, ptrdiff_t stride);
    PixelBuffer(const PixelBuffer& other);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer other) noexcept;
    bool is_view() const { return m_storage.empty() && m_base != nullptr; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    RowOrder row_order() const { return m_order; }
    // Distance from one row to the next one down, in pixels (negative for bottom-up memory).
    ptrdiff_t stride() const { return m_stride; }

    Pixel* row(int y) { return m_base + m_first_row + y * m_stride; }
    const Pixel* row(int y) const { return m_base + m_first_row + y * m_stride; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }

    // The memory as a DIB section exposes it: the lowest address first.
    Pixel* bits() { return m_base; }
    const Pixel* bits() const { return m_base; }

  private:
    int m_width = 0;
    int m_height = 0;
    RowOrder m_order = RowOrder::TopDown;
    ptrdiff_t m_stride = 0;
    ptrdiff_t m_first_row = 0;
    std::vector<Pixel> m_storage;  // empty for a view
    Pixel* m_base = nullptr;       // the lowest address
};

}  // namespace device
