/*
 * Turns a strip of toolbar pictures on disk into single images blended onto a background.
 * toolbar_strip picks the file name and image size from the resource id, and load reads the colour
 * picture and its mask through read_picture and accepts them just as a matching pair. The outcome
 * is cached, and toolbar_image then cuts one image out of the cached strip and mixes it pixel by
 * pixel.
 */
#include "device/shell/toolbar_strip.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/base/diagnostics.h"
#include "device/base/text_encoding.h"
#include "device/gdi/picture_codec.h"
#include "device/system/special_folders.h"

namespace device {
namespace {

constexpr int kImagesPerStrip = 17;
constexpr size_t kMaxStripBytes = 1 << 20;

std::optional<PixelBuffer> read_picture(const std::wstring& path) {
    std::ifstream in(encode_file_name(path), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty() || bytes.size() > kMaxStripBytes) {
        return std::nullopt;
    }
    DecodedPicture picture = decode_picture(bytes);
    if (picture.status != DecodeStatus::Ok) {
        return std::nullopt;
    }
    return std::move(picture.pixels);
}

std::optional<ToolbarStrip> load(const std::wstring& folder, const std::wstring& base, int image_size) {
    std::optional<PixelBuffer> colour = read_picture(folder + base + L".png");
    std::optional<PixelBuffer> mask = read_picture(folder + base + L"_8.png");
    // Both pictures must have the same exact size, because toolbar_image reads them at the same
    // coordinates: 272 x 16 for 16-pixel images, 544 x 32 for 32-pixel ones.
    const auto fits = [&](const std::optional<PixelBuffer>& p) {
        return p && p->width() == kImagesPerStrip * image_size && p->height() == image_size;
    };
    if (!fits(colour) || !fits(mask)) {
        diagnostic(L"menu bar: the image strip " + base + L" is missing or not " +
                   std::to_wstring(kImagesPerStrip) + L" images of " + std::to_wstring(image_size) +
                   L" pixels; its images are not drawn");
        return std::nullopt;
    }
    return ToolbarStrip{std::move(*colour), std::move(*mask), image_size};
}

uint8_t channel(Pixel p, int shift) {
    return static_cast<uint8_t>((p >> shift) & 0xFF);
}

}  // namespace

const ToolbarStrip* toolbar_strip(int resource_id) {
    if (resource_id != 115 && resource_id != 125) {
        return nullptr;
    }
    // Kept per folder: the application folder can be moved by its override (each test has its own).
    static std::map<std::pair<int, std::wstring>, std::optional<ToolbarStrip>> strips;
    const std::wstring folder = application_folder() + L"/resources/";
    auto it = strips.find({resource_id, folder});
    if (it == strips.end()) {
        std::optional<ToolbarStrip> strip =
            resource_id == 115 ? load(folder, L"toolbar", 16) : load(folder, L"toolbar_x2", 32);
        // A failed load is stored too, as an empty optional, so the files are not read again and
        // the diagnostic is not repeated for that id and folder. Entries are never erased and map
        // nodes do not move, so the returned pointer stays valid.
        it = strips.emplace(std::pair{resource_id, folder}, std::move(strip)).first;
    }
    return it->second ? &*it->second : nullptr;
}

PixelBuffer toolbar_image(const ToolbarStrip& strip, int index, Colour background, std::optional<Colour> ink,
                          int opacity) {
    const int s = strip.image_size;
    if (index < 0 || index >= strip.image_count()) {
        return {};
    }
    const Pixel back = pixel_from_colour(background);
    const Pixel own_ink = ink ? pixel_from_colour(*ink) : 0;
    PixelBuffer out(s, s);
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const Pixel glyph = ink ? own_ink : strip.colour.at(index * s + x, y);
            // The mask is grey, so one channel is enough. Mask 128 at opacity 128 gives a = 64.
            const int a = channel(strip.mask.at(index * s + x, y), 8) * opacity / 255;
            Pixel p = 0;
            for (int shift : {0, 8, 16}) {
                // Adding 127 rounds to nearest; a = 0 yields the background exactly and a = 255
                // the glyph.
                const int mixed = (channel(glyph, shift) * a + channel(back, shift) * (255 - a) + 127) / 255;
                p |= static_cast<Pixel>(mixed) << shift;
            }
            out.set(x, y, p);
        }
    }
    return out;
}

}  // namespace device
