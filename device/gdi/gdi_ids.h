#pragma once
// Handles of the drawing objects. The layer owns the objects; a handle is a small number that is looked
// up on every call, so a stale one is found missing instead of dangling. 0 is never a valid handle.
#include <cstdint>

namespace device {

template <typename Tag>
struct GdiId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(const GdiId&, const GdiId&) = default;
};

using BitmapId = GdiId<struct BitmapTag>;
using DcId = GdiId<struct DcTag>;
using FontId = GdiId<struct FontTag>;

}  // namespace device
