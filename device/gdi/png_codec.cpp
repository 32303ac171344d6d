// PNG through libpng, both ways. libpng reports errors by longjmp; every libpng call sits in a function
// with its own setjmp, and no C++ object with a destructor lives across one.
#include <png.h>

#include <cstring>
#include <fstream>

#include "device/base/diagnostics.h"
#include "device/gdi/gdi.h"
#include "device/gdi/picture_codec.h"

namespace device {
namespace {

struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// All or nothing: with 10 bytes left and 12 asked for, nothing is copied. png_error does not
// return, so the copy is reached only when enough bytes remain.
void read_from_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->bytes.size() - reader->at)
        png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->at, count);
    reader->at += count;
}

// Warnings are dropped, so a picture that only causes warnings still decodes.
void quiet_warning(png_structp, png_const_charp) {}

// Ends the libpng call through its longjmp without printing: the caller reports the failure.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
    // Lands in the setjmp of read_png or write_png, which frees the libpng structs and returns the
    // failure.
    png_longjmp(png, 1);
}

// Decodes into `rgba`, which the caller sized after `on_size` accepted the header. Returns an error
// text or nullptr. `rgba` and `rows` are owned by the caller so that longjmp leaks nothing.
const char* read_png(std::span<const uint8_t> bytes, RgbaPicture& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (png == nullptr)
        return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    MemoryReader reader{bytes, 0};
    // Set after setjmp and read after longjmp, so it must be volatile to keep its value. While it
    // is null, the general text is returned.
    const char* volatile error = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return error != nullptr ? error : "broken PNG data";
    }
    png_set_read_fn(png, &reader, read_from_memory);
    // This limits each side only. A picture of 10000 x 10000 passes here, but its 100 million
    // pixels fail the size check below, before `rgba` is allocated.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!is_acceptable_picture_size(width, height)) {
        error = "picture too large";
        png_error(png, "size");
    }
    // These transforms bring every colour type and depth to 8-bit RGBA: palettes and low depths
    // are expanded, 16-bit samples cut to 8, grey spread to three channels, and alpha 255 added
    // where there is none. They must be set before png_read_update_info, which works out the
    // resulting row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are width * 4 bytes apart, so a longer row would run into the next
    // one and, at the bottom, past the vector.
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        error = "unexpected row layout";
        png_error(png, "layout");
    }
    out.width = int(width);
    out.height = int(height);
    out.rgba.assign(size_t(width) * height * 4, 0);
    // Filled only after `rgba` has its final size, because a reallocation would leave these
    // pointers dangling.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out.rgba.data() + size_t(y) * width * 4;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels too, so a file cut off behind its image data also counts
    // as broken.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
}

// The length is tested first because png_sig_cmp reads all 8 bytes.
bool is_png(std::span<const uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

// libpng hands over the file in pieces; appending keeps them in order.
void write_to_vector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void flush_nothing(png_structp) {}

// `rgb` is one row of scratch space, width * 3 bytes sized by the caller and reused for each row.
// On failure `out` may hold part of a file.
bool write_png(const PixelBuffer& pixels, std::vector<uint8_t>& out, std::vector<uint8_t>& rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // When creating `info` failed, setjmp is not reached and the destroy call has only `png` to
    // free.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, write_to_vector, flush_nothing);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height(); ++y) {
        const Pixel* row = pixels.row(y);
        for (int x = 0; x < pixels.width(); ++x) {
            // A pixel 0x00AABBCC becomes the bytes AA, BB, CC.
            rgb[size_t(x) * 3] = uint8_t(row[x] >> 16);
            rgb[size_t(x) * 3 + 1] = uint8_t(row[x] >> 8);
            rgb[size_t(x) * 3 + 2] = uint8_t(row[x]);
        }
        png_write_row(png, rgb.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Foreign and broken bytes both end as an empty picture, even if read_png had already set the
// size. decode_png is the one that tells the two cases apart.
RgbaPicture decode_png_rgba(std::span<const uint8_t> bytes) {
    RgbaPicture picture;
    std::vector<png_bytep> rows;
    if (!is_png(bytes) || read_png(bytes, picture, rows) != nullptr)
        return {};
    return picture;
}

DecodedPicture decode_png(std::span<const uint8_t> bytes) {
    DecodedPicture result;
    if (!is_png(bytes))
        return result;
    RgbaPicture picture;
    std::vector<png_bytep> rows;
    if (const char* error = read_png(bytes, picture, rows)) {
        result.status = DecodeStatus::Error;
        result.error = error;
        return result;
    }
    result.status = DecodeStatus::Ok;
    result.bits_per_pixel = 32;
    result.pixels = PixelBuffer(picture.width, picture.height);
    const uint8_t* p = picture.rgba.data();
    for (int y = 0; y < picture.height; ++y) {
        Pixel* row = result.pixels.row(y);
        // Steps over four bytes but uses three: the alpha is dropped and the colour is taken as
        // stored, without blending.
        for (int x = 0; x < picture.width; ++x, p += 4)
            row[x] = (Pixel(p[0]) << 16) | (Pixel(p[1]) << 8) | p[2];
    }
    return result;
}

std::vector<uint8_t> encode_png(const PixelBuffer& pixels) {
    std::vector<uint8_t> out;
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return out;
    std::vector<uint8_t> rgb(size_t(pixels.width()) * 3);
    // Clears a partly written file, so that an empty result means failure.
    if (!write_png(pixels, out, rgb))
        out.clear();
    return out;
}

bool save_png(const PixelBuffer& pixels, const std::string& path) {
    const std::vector<uint8_t> bytes = encode_png(pixels);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (bytes.empty() || !file) {
        diagnostic("gdi: cannot write PNG " + path);
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool save_bitmap_png(BitmapId bitmap, const std::string& path) {
    const PixelBuffer* pixels = bitmap_pixels(bitmap);
    return pixels != nullptr && save_png(*pixels, path);
}

}  // namespace device
