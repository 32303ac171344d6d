// GIF through giflib: the first frame only, placed on the logical screen, which is first filled with
// the background colour. The frame is read line by line after its size has been checked, so a crafted
// header never makes a large allocation.
#include <gif_lib.h>

#include <cstring>

#include "device/gdi/picture_codec.h"

namespace device {
namespace {

// `at` never passes bytes.size(), so the subtraction in read_from_memory cannot wrap.
struct MemoryReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// Copies what is left when fewer than `count` bytes remain: with 10 left and 16 asked for, it
// copies and returns 10. giflib takes a short count as a read error. A negative count copies
// nothing.
int read_from_memory(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const size_t left = reader->bytes.size() - reader->at;
    const size_t n = count < 0 ? 0 : std::min(left, size_t(count));
    std::memcpy(out, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return int(n);
}

// An index outside the map, or no map at all, gives black, so a damaged index never reads past
// Colors.
Pixel palette_pixel(const ColorMapObject* map, int index) {
    if (map == nullptr || index < 0 || index >= map->ColorCount)
        return 0;
    const GifColorType& c = map->Colors[index];
    return (Pixel(c.Red) << 16) | (Pixel(c.Green) << 8) | c.Blue;
}

// The rows of an interlaced frame in the order they are stored (passes of 8, 8, 4 and 2).
std::vector<int> row_order(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    static const int kStart[] = {0, 4, 2, 1};
    static const int kStep[] = {8, 8, 4, 2};
    // With 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9: each row once.
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    }
    return order;
}

// Returns nullptr on success, else a string literal, which stays valid after the caller has closed
// `gif`.
const char* read_first_frame(GifFileType* gif, PixelBuffer& out) {
    if (!is_acceptable_picture_size(gif->SWidth, gif->SHeight))
        return "bad logical screen size";
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return "broken GIF data";
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return "broken GIF extension";
            // An extension is a chain of sub-blocks. It must be read to its end, where giflib sets
            // `block` to null, before the next record can be read.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return "broken GIF extension";
            }
        }
    } while (type != IMAGE_DESC_RECORD_TYPE && type != TERMINATE_RECORD_TYPE);
    if (type != IMAGE_DESC_RECORD_TYPE)
        return "GIF without a frame";
    if (DGifGetImageDesc(gif) == GIF_ERROR)
        return "broken GIF frame header";
    const GifImageDesc& frame = gif->Image;
    // A frame may reach past the right or bottom of the screen, since the copy below cuts it. A
    // negative position would index before the row, so it is refused.
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        frame.Width > kMaxPictureSide || frame.Height > kMaxPictureSide) {
        return "bad GIF frame size";
    }
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    out = PixelBuffer(gif->SWidth, gif->SHeight);
    const Pixel background = palette_pixel(gif->SColorMap, gif->SBackGroundColor);
    for (int y = 0; y < out.height(); ++y)
        std::fill(out.row(y), out.row(y) + out.width(), background);
    std::vector<GifPixelType> line(size_t(frame.Width));
    for (int y : row_order(frame.Height, frame.Interlace)) {
        // Lines come out of the decoder in sequence, so one that falls below the screen must still
        // be read before it is skipped.
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return "truncated GIF frame";
        const int screen_y = frame.Top + y;
        if (screen_y >= out.height())
            continue;
        Pixel* dst = out.row(screen_y);
        // On a screen 100 wide, a frame 20 wide at Left 90 writes only x 0 to 9.
        for (int x = 0; x < frame.Width && frame.Left + x < out.width(); ++x) {
            dst[frame.Left + x] = palette_pixel(map, line[size_t(x)]);
        }
    }
    return nullptr;
}

}  // namespace

DecodedPicture decode_gif(std::span<const uint8_t> bytes) {
    DecodedPicture result;
    if (bytes.size() < 6 || std::memcmp(bytes.data(), "GIF8", 4) != 0)
        return result;
    MemoryReader reader{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, read_from_memory, &error);
    // Past the signature test a failure means a broken GIF, so Error stands until the end is
    // reached.
    result.status = DecodeStatus::Error;
    if (gif == nullptr) {
        result.error = "broken GIF header";
        return result;
    }
    PixelBuffer pixels;
    const char* why = read_first_frame(gif, pixels);
    // Read before DGifCloseFile, which frees `gif` and its colour maps.
    int bits = gif->SColorMap != nullptr ? gif->SColorMap->BitsPerPixel : 8;
    DGifCloseFile(gif, &error);
    if (why != nullptr) {
        result.error = why;
        return result;
    }
    result.status = DecodeStatus::Ok;
    result.bits_per_pixel = bits;
    result.pixels = std::move(pixels);
    return result;
}

}  // namespace device
