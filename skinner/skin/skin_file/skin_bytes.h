#pragma once
// Bounds-checked little-endian reads from the skin data. Every read names its offset; reads outside the
// data yield 0 (and `fits` tells callers beforehand), so no reading path can leave the buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace skinner {

using SkinBytes = std::span<const std::uint8_t>;

inline bool fits(SkinBytes data, std::size_t offset, std::size_t length) {
    return offset <= data.size() && length <= data.size() - offset;
}

inline std::uint16_t read_u16(SkinBytes data, std::size_t offset) {
    if (!fits(data, offset, 2)) {
        return 0;
    }
    return static_cast<std::uint16_t>(data[offset] | data[offset + 1] << 8);
}

inline std::uint32_t read_u32(SkinBytes data, std::size_t offset) {
    if (!fits(data, offset, 4)) {
        return 0;
    }
    return static_cast<std::uint32_t>(data[offset]) | static_cast<std::uint32_t>(data[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data[offset + 3]) << 24;
}

inline std::int16_t read_i16(SkinBytes data, std::size_t offset) {
    return static_cast<std::int16_t>(read_u16(data, offset));
}

inline std::int32_t read_i32(SkinBytes data, std::size_t offset) {
    return static_cast<std::int32_t>(read_u32(data, offset));
}

// Byte length of the zero-terminated UTF-16 text at offset, terminator included, when the terminator lies
// before `limit` (and inside the data); 0 when it does not.
inline std::size_t terminated_text_bytes(SkinBytes data, std::size_t offset, std::size_t limit) {
    const std::size_t end = limit < data.size() ? limit : data.size();
    for (std::size_t at = offset; at + 2 <= end; at += 2) {
        if (data[at] == 0 && data[at + 1] == 0) {
            return at + 2 - offset;
        }
    }
    return 0;
}

// The text at offset up to its zero unit (or the end of the data).
inline std::u16string read_text(SkinBytes data, std::size_t offset) {
    std::u16string text;
    for (std::size_t at = offset; fits(data, at, 2); at += 2) {
        const char16_t unit = read_u16(data, at);
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return text;
}

}  // namespace skinner
