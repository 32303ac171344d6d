#pragma once
// The pixel size of a picture file, read from its header (GIF, BMP, PNG, JPEG), so that the compiler can
// check picture rectangles, scale variants and masks without decoding any pixels.
#include <cstdint>
#include <optional>
#include <vector>

namespace skinc {

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PictureSize&) const = default;
};

// None when the bytes are not a picture of a known format or the header is cut short.
std::optional<PictureSize> picture_size(const std::vector<std::uint8_t>& bytes);

}  // namespace skinc
