/*
 * Keeps the base pointer right while buffers are built, copied, moved and assigned: it points into
 * the buffer's own vector or, when that vector is empty, at foreign memory or nowhere.
 */
#include "device/gdi/pixel_buffer.h"

#include <utility>

namespace device {

// For a bottom-up buffer of 4 x 3 the stride is -4 and the first row starts at 8, so row(2) is at
// 8 - 8 = 0, the lowest address.
PixelBuffer::PixelBuffer(int width, int height, RowOrder order)
    : m_width(width),
      m_height(height),
      m_order(order),
      m_stride(order == RowOrder::TopDown ? width : -ptrdiff_t(width)),
      m_first_row(order == RowOrder::TopDown ? 0 : ptrdiff_t(width) * (height - 1)),
      m_storage(size_t(width) * size_t(height), 0),
      m_base(m_storage.data()) {}

PixelBuffer PixelBuffer::view(Pixel* first_row, int width, int height, ptrdiff_t stride) {
    PixelBuffer v;
    v.m_width = width;
    v.m_height = height;
    v.m_stride = stride;
    v.m_base = first_row;
    return v;
}

PixelBuffer::PixelBuffer(const PixelBuffer& other)
    : m_width(other.m_width),
      m_height(other.m_height),
      m_order(other.m_order),
      m_stride(other.m_stride),
      m_first_row(other.m_first_row),
      m_storage(other.m_storage),
      m_base(m_storage.empty() ? other.m_base : m_storage.data()) {}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)),
      m_order(other.m_order),
      m_stride(std::exchange(other.m_stride, 0)),
      m_first_row(std::exchange(other.m_first_row, 0)),
      m_storage(std::move(other.m_storage)),
      m_base(std::exchange(other.m_base, nullptr)) {
    if (!m_storage.empty())
        m_base = m_storage.data();
    other.m_storage.clear();
}

// The copy or move has already happened in making `other`, so swapping is enough, even for
// self-assignment. Swapped vectors keep their memory, so each m_base stays valid.
PixelBuffer& PixelBuffer::operator=(PixelBuffer other) noexcept {
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_order, other.m_order);
    std::swap(m_stride, other.m_stride);
    std::swap(m_first_row, other.m_first_row);
    std::swap(m_storage, other.m_storage);
    std::swap(m_base, other.m_base);
    return *this;
}

}  // namespace device
