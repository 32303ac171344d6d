#pragma once
// The handle of a window: a small number, never a pointer. Numbers are never reused within a run, so a
// stale handle is looked up and found missing instead of reaching a newer window. 0 means "no window".
#include <cstdint>
#include <functional>

namespace device {

struct WindowId {
    uint32_t value = 0;

    explicit operator bool() const { return value != 0; }
    friend bool operator==(const WindowId&, const WindowId&) = default;
    friend auto operator<=>(const WindowId&, const WindowId&) = default;
};

constexpr WindowId kNoWindow{};

}  // namespace device

template <>
struct std::hash<device::WindowId> {
    size_t operator()(const device::WindowId& id) const noexcept { return std::hash<uint32_t>{}(id.value); }
};
