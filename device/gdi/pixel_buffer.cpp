#include "device/gdi/pixel_buffer.h"

namespace device {

PixelBuffer::PixelBuffer(int width, int height, RowOrder order)
    : m_width(width),
      m_height(height),
      m_order(order),
      m_stride(order == RowOrder::TopDown ? width : -ptrdiff_t(width)),
      m_first_row(order == RowOrder::TopDown ? 0 : ptrdiff_t(width) * (height - 1)),
      m_pixels(size_t(width) * size_t(height), 0) {}

}  // namespace device
