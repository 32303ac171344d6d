// Our own BMP reader. It trusts nothing in the headers: every size, count and offset is checked against
// the limits and against the bytes actually present before anything is allocated or read.
// Accepted: BITMAPINFOHEADER and its longer successors (40, 52, 56, 108 or 124 bytes), one plane,
// uncompressed (BI_RGB) at 1, 4, 8, 24 or 32 bits per pixel, bottom-up or top-down.
#include <cstring>

#include "device/gdi/picture_codec.h"

namespace device {
namespace {

// The info header starts right after these bytes, and its first field is its own size.
constexpr size_t kFileHeaderSize = 14;

// Reads little-endian bytes without a bounds check; the caller must have made sure that at + 3
// lies inside the span.
uint32_t u32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
uint16_t u16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

DecodedPicture fail(const char* why) {
    DecodedPicture result;
    result.status = DecodeStatus::Error;
    result.error = why;
    return result;
}

bool is_known_header_size(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Filled by read_layout. Positions and stride are in bytes, positions counting from the start of
// the file; palette_count stays 0 at 24 and 32 bits.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool top_down = false;
    int bits = 0;
    size_t palette_at = 0;
    uint32_t palette_count = 0;
    size_t data_at = 0;
    size_t stride = 0;
};

// Checks the headers and works out where everything lies; the error text says what was wrong.
const char* read_layout(std::span<const uint8_t> bytes, BmpLayout& out) {
    // The extra 4 bytes let the info header's size field be read before that size is known.
    if (bytes.size() < kFileHeaderSize + 4)
        return "file shorter than its headers";
    const uint32_t header_size = u32(bytes, kFileHeaderSize);
    if (!is_known_header_size(header_size))
        return "unsupported info header size";
    // A known size is at least 40, so once this passes, all the fixed fields read below are
    // present.
    if (bytes.size() < kFileHeaderSize + header_size)
        return "file shorter than its headers";
    const size_t h = kFileHeaderSize;
    const int32_t width = int32_t(u32(bytes, h + 4));
    const int32_t height = int32_t(u32(bytes, h + 8));
    const uint16_t planes = u16(bytes, h + 12);
    const uint16_t bits = u16(bytes, h + 14);
    const uint32_t compression = u32(bytes, h + 16);
    const uint32_t colours_used = u32(bytes, h + 32);
    if (planes != 1)
        return "plane count is not 1";
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return "unsupported bit count";
    if (compression != 0)
        return "compressed bitmaps are not supported";
    // Its magnitude, 2^31, does not fit the int that holds the row count.
    if (height == INT32_MIN)
        return "bad height";
    // A negative height marks rows stored top-down; its absolute value is the row count.
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (width <= 0 || rows == 0 || !is_acceptable_picture_size(width, rows))
        return "bad width or height";

    // From here on out may be partly filled even if a later check fails, so it is to be used only
    // when the result is null.
    out.width = width;
    out.height = int(rows);
    out.top_down = height < 0;
    out.bits = bits;
    out.palette_at = kFileHeaderSize + header_size;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (colours_used > full)
            return "palette larger than the bit count allows";
        // A count of 0 means a full palette: 16 entries at 4 bits. At 24 and 32 bits the field is
        // ignored.
        out.palette_count = colours_used == 0 ? full : colours_used;
    }
    // Entries take 4 bytes each. With a 40-byte header at 1 bit the palette starts at 54 and ends
    // at 54 + 2 * 4 = 62, the lowest data offset accepted.
    const uint64_t palette_end = uint64_t(out.palette_at) + uint64_t(out.palette_count) * 4;
    const uint64_t data_at = u32(bytes, 10);
    if (data_at < palette_end)
        return "pixel data overlaps the headers or palette";
    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, so 32 bytes.
    out.stride = ((uint64_t(bits) * uint64_t(width) + 31) / 32) * 4;
    // Because palette_end <= data_at <= data_end <= file size, this one test covers the palette
    // and every row. convert_row and palette_pixel rely on it and do not check again.
    const uint64_t data_end = data_at + uint64_t(out.stride) * uint64_t(rows);
    if (data_end > bytes.size())
        return "file shorter than its pixel data";
    out.data_at = size_t(data_at);
    return nullptr;
}

Pixel palette_pixel(std::span<const uint8_t> bytes, const BmpLayout& l, uint32_t index) {
    if (index >= l.palette_count)
        return 0;  // an index past the palette shows black
    const size_t at = l.palette_at + size_t(index) * 4;
    // Entries are stored blue, green, red; the fourth byte is ignored, which leaves the pixel's
    // top byte 0.
    return Pixel(bytes[at]) | (Pixel(bytes[at + 1]) << 8) | (Pixel(bytes[at + 2]) << 16);
}

void convert_row(std::span<const uint8_t> bytes, const BmpLayout& l, const uint8_t* src, Pixel* dst) {
    switch (l.bits) {
        case 1:
        case 4:
        case 8: {
            const int per_byte = 8 / l.bits;
            const uint32_t mask = (1u << l.bits) - 1;
            for (int x = 0; x < l.width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0, while at 1 bit x = 0 shifts by 7.
                const int shift = 8 - l.bits * (x % per_byte + 1);
                dst[x] = palette_pixel(bytes, l, (src[x / per_byte] >> shift) & mask);
            }
            break;
        }
        case 24:
            for (int x = 0; x < l.width; ++x) {
                const uint8_t* p = src + 3 * x;
                dst[x] = Pixel(p[0]) | (Pixel(p[1]) << 8) | (Pixel(p[2]) << 16);
            }
            break;
        case 32:
            for (int x = 0; x < l.width; ++x) {
                const uint8_t* p = src + 4 * x;
                // The fourth byte is dropped, so 32-bit files yield pixels with a top byte of 0,
                // just like 24-bit ones.
                dst[x] = Pixel(p[0]) | (Pixel(p[1]) << 8) | (Pixel(p[2]) << 16);
            }
            break;
    }
}

}  // namespace

DecodedPicture decode_bmp(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return {};
    BmpLayout layout;
    if (const char* why = read_layout(bytes, layout))
        return fail(why);
    DecodedPicture result;
    result.status = DecodeStatus::Ok;
    result.bits_per_pixel = layout.bits;
    // The buffer is allocated only after read_layout has accepted the size and found all the pixel
    // data present.
    result.pixels = PixelBuffer(layout.width, layout.height);
    for (int y = 0; y < layout.height; ++y) {
        // Bottom-up files store the last row first: with height 3, y = 0 reads file row 2.
        const int file_row = layout.top_down ? y : layout.height - 1 - y;
        const uint8_t* src = bytes.data() + layout.data_at + size_t(file_row) * layout.stride;
        convert_row(bytes, layout, src, result.pixels.row(y));
    }
    return result;
}

// The sides are tested before the product, so the multiplication only sees values already capped
// by kMaxPictureSide.
bool is_acceptable_picture_size(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// Chooses the decoder by the leading bytes alone. Each length test guards the comparison after it,
// and bytes matching no signature give a default result instead of an error text.
DecodedPicture decode_picture(std::span<const uint8_t> bytes) {
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Only four of the six signature bytes are compared, so both GIF87a and GIF89a match.
    if (bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0)
        return decode_gif(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return decode_bmp(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return decode_jpeg(bytes);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0)
        return decode_png(bytes);
    return {};
}

}  // namespace device
