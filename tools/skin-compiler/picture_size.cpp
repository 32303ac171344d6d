/*
 * Reads a picture's width and height from its header without decoding the pixels. The leading
 * bytes choose the format; GIF, BMP and PNG keep the size at fixed offsets, while JPEG needs a
 * walk over its segments. Unknown or too short data gives no value.
 */
#include "tools/skin-compiler/picture_size.h"

#include <cstdlib>
#include <cstring>

namespace skinc {

namespace {

// These readers do not check bounds, so the caller must test the size first. Here the low byte
// comes first: 0x40 0x01 gives 0x0140, or 320.
std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}
std::uint32_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return be16(b, at) << 16 | be16(b, at + 2);
}
std::int32_t le32s(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::int32_t>(le16(b, at) | le16(b, at + 2) << 16);
}

bool starts_with(const std::vector<std::uint8_t>& b, const char* magic, std::size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// JPEG: the first start-of-frame marker (C0-CF except C4, C8, CC) carries height and width.
std::optional<PictureSize> jpeg_size(const std::vector<std::uint8_t>& b) {
    // Starts behind the two-byte start-of-image marker. Each round needs four bytes: 0xFF, the
    // marker and its length.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) {
            return std::nullopt;
        }
        const std::uint8_t marker = b[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes, so this moves on by one and looks
        // again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = be16(b, at + 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) {
                return std::nullopt;
            }
            return PictureSize{be16(b, at + 7), be16(b, at + 5)};
        }
        if (length < 2) {
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker's: a length of 16 at offset 2
        // leads to offset 20. A value below 2 is impossible and was refused above.
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PictureSize> picture_size(const std::vector<std::uint8_t>& b) {
    if ((starts_with(b, "GIF87a", 6) || starts_with(b, "GIF89a", 6)) && b.size() >= 10) {
        return PictureSize{le16(b, 6), le16(b, 8)};
    }
    if (starts_with(b, "BM", 2) && b.size() >= 26) {
        // Height is negative for top-down bitmaps.
        return PictureSize{static_cast<std::uint32_t>(std::abs(le32s(b, 18))),
                           static_cast<std::uint32_t>(std::abs(le32s(b, 22)))};
    }
    if (starts_with(b, "\x89PNG\r\n\x1a\n", 8) && b.size() >= 24) {
        return PictureSize{be32(b, 16), be32(b, 20)};
    }
    if (starts_with(b, "\xFF\xD8", 2)) {
        return jpeg_size(b);
    }
    return std::nullopt;
}

}  // namespace skinc
