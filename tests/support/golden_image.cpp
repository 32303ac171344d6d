/*
 * Either writes the drawn buffer out as the new PNG and compares nothing, or decodes the stored
 * PNG and checks the buffer against it. The checks build on one another: file present, decodable,
 * same size, then equal pixels. A failed ASSERT returns from the function at once, so the later
 * steps can rely on the earlier ones.
 */
#include "tests/support/golden_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/gdi/picture_codec.h"

namespace testing_support {

void expect_golden(const device::PixelBuffer& pixels, const std::string& name) {
    const std::string path = std::string(TLX_SOURCE_DIR) + "/" + name;
    const char* update = std::getenv("TLX_UPDATE_GOLDEN");
    // Only the exact value "1" writes; "0" or "true" still compares.
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(device::save_png(pixels, path)) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "golden image " << path << " is missing; run with TLX_UPDATE_GOLDEN=1 to make it";
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const device::DecodedPicture golden = device::decode_png(bytes);
    ASSERT_EQ(golden.status, device::DecodeStatus::Ok) << path;
    // Equal sizes keep the reads from the golden picture in range, since the loops below run over
    // the drawn buffer's size.
    ASSERT_EQ(golden.pixels.width(), pixels.width()) << path;
    ASSERT_EQ(golden.pixels.height(), pixels.height()) << path;
    int differing = 0;
    std::string first;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const uint32_t want = golden.pixels.at(x, y) & 0xFFFFFF;
            const uint32_t got = pixels.at(x, y) & 0xFFFFFF;
            if (want == got)
                continue;
            // The count is zero only at the first mismatch in row order, so the text is made once
            // while counting goes on.
            if (differing++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): golden %06X, drawn %06X", x, y, want, got);
                first = text;
            }
        }
    }
    EXPECT_EQ(differing, 0) << name << ": first difference at " << first;
}

device::PixelBuffer filled_buffer(int width, int height, device::Pixel value) {
    device::PixelBuffer buffer(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            buffer.set(x, y, value);
    }
    return buffer;
}

}  // namespace testing_support
