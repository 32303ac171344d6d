#pragma once
// Turning picture files into pixels, and pixels into PNG files.
//
// Every decoder answers one of three outcomes: the bytes are not its format (a caller may try the next
// candidate), they are its format but broken (an error that ends a picture search), or a picture. Pixels
// come out as a top-down 32-bit buffer with the top byte 0: transparency of skin pictures comes only
// from their mask companions, never from an alpha channel or a GIF transparent index (that index shows
// its palette colour).
//
// Limits: at most 10000 pixels on either side and 40 million pixels in all; anything larger is an error.
// Inputs are memory blocks, read whole by the caller.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/gdi/gdi_ids.h"
#include "device/gdi/pixel_buffer.h"

namespace device {

enum class DecodeStatus { NotThisFormat, Error, Ok };

struct DecodedPicture {
    DecodeStatus status = DecodeStatus::NotThisFormat;
    PixelBuffer pixels;      // valid when status is Ok
    int bits_per_pixel = 0;  // the depth stored in the file (1, 4, 8, 24, 32)
    std::string error;       // why, for the log, when status is Error
};

inline constexpr int kMaxPictureSide = 10000;
inline constexpr int64_t kMaxPicturePixels = 40'000'000;

// Picks the decoder by the file's signature: GIF, BMP, JPEG or PNG.
DecodedPicture decode_picture(std::span<const uint8_t> bytes);
DecodedPicture decode_bmp(std::span<const uint8_t> bytes);
DecodedPicture decode_gif(std::span<const uint8_t> bytes);
DecodedPicture decode_jpeg(std::span<const uint8_t> bytes);
DecodedPicture decode_png(std::span<const uint8_t> bytes);

// PNG as 8-bit red, green, blue, alpha rows, top row first (4 x width x height bytes). Empty width and
// height when the bytes do not decode.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};
RgbaPicture decode_png_rgba(std::span<const uint8_t> bytes);

// An 8-bit RGB PNG of the pixels (the top byte is not written). Empty on failure.
std::vector<uint8_t> encode_png(const PixelBuffer& pixels);
// The same, written to a file; false (and logged) when writing fails.
bool save_png(const PixelBuffer& pixels, const std::string& path);

// Any bitmap of the layer (the device screen's among them) as a PNG file.
bool save_bitmap_png(BitmapId bitmap, const std::string& path);

// Checks a picture's size against the limits above.
bool is_acceptable_picture_size(int64_t width, int64_t height);

}  // namespace device
