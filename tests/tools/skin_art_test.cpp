// skin-art: SVG artwork rendered per scale by rsvg-convert into the colour picture and its "_8" mask.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/gdi/picture_codec.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::find_tool;
using testing_support::run_tool;
using testing_support::TempDir;

// The directory macro must be a string literal, as it is joined with the text after it at compile
// time.
const std::string kTool = TLX_BINARY_DIR "/tools/skin-art";

// A file that cannot be opened gives empty bytes, so a picture that was not written shows up only
// when it is decoded.
std::vector<uint8_t> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SkinArtTest : public ::testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    void SetUp() override {
        if (!std::filesystem::exists(kTool)) {
            GTEST_SKIP() << "the skin-art tool is not built";
        }
        TLX_REQUIRE_TOOL("rsvg-convert");
    }
    // Renders at scales 1 and 2 into names that start with the base, such as half.png and
    // half_x2.png, and returns the tool's exit code.
    int render(const std::string& svg, const std::string& base) {
        // The stream is a temporary, closed at the end of this statement, so the source is
        // complete on disk before the tool starts.
        std::ofstream(m_dir.file("art.svg")) << svg;
        return run_tool({kTool, "render", find_tool("rsvg-convert"), m_dir.file("art.svg"), m_dir.file(base),
                         "1", "2"})
            .exit_code;
    }
    device::RgbaPicture picture(const std::string& name) {
        return device::decode_png_rgba(read(m_dir.file(name)));
    }
    TempDir m_dir;
};

// Left half opaque red, right half transparent, 4x2 at scale 1.
const char kHalf[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">
<rect width="2" height="2" fill="#FF0000"/></svg>)";

TEST_F(SkinArtTest, WritesEachScaleWithTheMaskFromTheAlpha) {
    ASSERT_EQ(render(kHalf, "half"), 0);
    const struct {
        const char* name;
        int width;
        int height;
    } files[] = {{"half.png", 4, 2}, {"half_8.png", 4, 2}, {"half_x2.png", 8, 4}, {"half_x2_8.png", 8, 4}};
    for (const auto& f : files) {
        const device::RgbaPicture p = picture(f.name);
        EXPECT_EQ(p.width, f.width) << f.name;
        EXPECT_EQ(p.height, f.height) << f.name;
    }
    const device::RgbaPicture image = picture("half.png");
    const device::RgbaPicture mask = picture("half_8.png");
    // Opaque red stays red with a white mask; the transparent half is black in both.
    EXPECT_EQ(image.rgba[0], 255);
    // Four bytes per pixel, so index 3 is the first pixel's alpha; transparency is carried by the
    // mask alone.
    EXPECT_EQ(image.rgba[3], 255) << "the colour picture is opaque";
    EXPECT_EQ(mask.rgba[0], 255);
    EXPECT_EQ(mask.rgba[1], 255);
    // The last of the four pixels in the top row, well inside the transparent half.
    const size_t right = 3 * 4;
    EXPECT_EQ(image.rgba[right], 0);
    EXPECT_EQ(mask.rgba[right], 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("half.rendered.png"))) << "no work files are left";
}

TEST_F(SkinArtTest, AnOpaquePictureHasNoMaskAndLosesAStaleOne) {
    ASSERT_EQ(render(kHalf, "art"), 0);
    // Shows that the first run did write a mask; otherwise its absence later would prove nothing.
    ASSERT_TRUE(std::filesystem::exists(m_dir.file("art_8.png")));
    ASSERT_EQ(render(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">
<rect width="4" height="2" fill="#102030"/></svg>)",
                     "art"),
              0);
    // The second run uses the same base name, so masks left from the first must be gone at both
    // scales.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("art_8.png")));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("art_x2_8.png")));
    // Index 2 is blue, the 30 of #102030.
    EXPECT_EQ(picture("art.png").rgba[2], 0x30);
}

// Covers a source that is not complete XML and a call without the needed arguments.
TEST_F(SkinArtTest, ABrokenSourceFails) {
    EXPECT_NE(render("<svg", "broken"), 0);
    EXPECT_NE(run_tool({kTool, "render"}).exit_code, 0);
}

}  // namespace
