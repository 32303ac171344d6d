// JPEG through libjpeg-turbo. libjpeg reports fatal errors through longjmp, and treats damaged data
// (a truncated file among them) as a warning and pads the picture with grey. A picture with any warning
// is not what the file meant to show, so here every warning counts as an error.
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "device/gdi/picture_codec.h"

namespace device {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    bool damaged = false;
};

void on_fatal(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    longjmp(errors->jump, 1);
}

void on_message(j_common_ptr info, int level) {
    if (level < 0)
        reinterpret_cast<ErrorManager*>(info->err)->damaged = true;
}

// Decodes into `out` (sized by the caller's vector after the header is read); an error text or nullptr.
const char* read_jpeg(std::span<const uint8_t> bytes, PixelBuffer& out, std::vector<uint8_t>& row) {
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_fatal;
    errors.base.emit_message = on_message;
    const char* volatile why = "broken JPEG data";
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return why;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!is_acceptable_picture_size(info.image_width, info.image_height)) {
        why = "picture too large";
        longjmp(errors.jump, 1);
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    out = PixelBuffer(width, int(info.output_height));
    row.assign(size_t(width) * size_t(info.output_components), 0);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        Pixel* dst = out.row(y);
        for (int x = 0; x < width; ++x) {
            if (cmyk) {
                // Adobe writes inverted CMYK: each stored value is already 255 - ink.
                const uint8_t* p = row.data() + size_t(x) * 4;
                const auto mix = [&](uint8_t v) { return Pixel(v * p[3] / 255); };
                dst[x] = (mix(p[0]) << 16) | (mix(p[1]) << 8) | mix(p[2]);
            } else {
                const uint8_t* p = row.data() + size_t(x) * 3;
                dst[x] = (Pixel(p[0]) << 16) | (Pixel(p[1]) << 8) | p[2];
            }
        }
    }
    jpeg_finish_decompress(&info);
    const bool damaged = errors.damaged;
    jpeg_destroy_decompress(&info);
    return damaged ? "damaged or truncated JPEG data" : nullptr;
}

}  // namespace

DecodedPicture decode_jpeg(std::span<const uint8_t> bytes) {
    DecodedPicture result;
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return result;
    PixelBuffer pixels;
    std::vector<uint8_t> row;
    if (const char* why = read_jpeg(bytes, pixels, row)) {
        result.status = DecodeStatus::Error;
        result.error = why;
        return result;
    }
    result.status = DecodeStatus::Ok;
    result.bits_per_pixel = 24;
    result.pixels = std::move(pixels);
    return result;
}

}  // namespace device
