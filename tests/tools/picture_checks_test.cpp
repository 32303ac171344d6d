// The compiler's picture checks: sizes read from file headers, rectangles, scale variants and masks.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tools/skin-compiler/picture_size.h"
#include "tools/skin-compiler/skin_package.h"

namespace skinc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The signature and the seven bytes after it, without image data. Sizes are stored low byte first:
// 258 would be 2, 1.
Bytes gif(std::uint16_t w, std::uint16_t h) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    b.insert(b.end(), {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                       static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8), 0, 0, 0});
    return b;
}

// Only the signature and the two sizes are filled in. The unsigned cast keeps the bits of a
// negative height, so -4 is stored as FC FF FF FF.
Bytes bmp(std::int32_t w, std::int32_t h) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i));
        b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
    }
    return b;
}

TEST(PictureSize, HeadersOfEachFormat) {
    // PNG sizes are stored high byte first: 0, 0, 1, 2 is 258.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                 'I',  'H', 'D', 'R', 0,    0,    1,    2,    0, 0, 0, 3};
    // A four-byte segment has to be skipped before the frame header at FF C0, which gives the
    // height 20 before the width 30. The cut case below keeps 12 bytes and so ends just before
    // these sizes.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0, 20, 0, 30, 3};
    struct Case {
        const char* what;
        Bytes bytes;
        std::optional<PictureSize> size;
    };
    const Case cases[] = {
        {"gif", gif(7, 9), PictureSize{7, 9}},
        {"bmp", bmp(16, 4), PictureSize{16, 4}},
        {"top-down bmp", bmp(16, -4), PictureSize{16, 4}},
        {"png", png, PictureSize{258, 3}},
        {"jpeg", jpeg, PictureSize{30, 20}},
        {"cut jpeg", Bytes(jpeg.begin(), jpeg.begin() + 12), std::nullopt},
        {"short gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1}, std::nullopt},
        {"unknown", Bytes{1, 2, 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_size(c.bytes), c.size) << c.what;
    }
}

class PictureChecksTest : public ::testing::Test {
  protected:
    void file(const std::string& name, const Bytes& bytes) {
        std::ofstream(m_dir.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Parsing and packaging report into the same diagnostics, so a failure of either shows in the
    // result. Pictures come from the test's folder and must be written there first.
    Diagnostics build(const std::string& picture_line) {
        Diagnostics diagnostics;
        const std::string text = "skin S\nform F\n " + picture_line + "\nend\n";
        const SkinSource source = parse_skin_source(text, "t", diagnostics);
        package_skin(source, "S.skin", m_dir.path().string(), {}, diagnostics);
        return diagnostics;
    }
    testing_support::TempDir m_dir;
};

TEST_F(PictureChecksTest, RectanglesVariantsAndMasks) {
    // Files stay in the folder from one build to the next, so each build below also checks the
    // variants and masks written before it.
    file("Back.gif", gif(10, 20));
    // The outer pairs are origin and end; the middle four numbers are the border.
    EXPECT_TRUE(build("picture B Back 0 0 2 2 8 18 10 20").ok());
    EXPECT_FALSE(build("picture B Back 0 0 11 20").ok()) << "end beyond the picture";
    EXPECT_FALSE(build("picture B Back 0 21 10 20").ok()) << "origin beyond the picture";
    const Diagnostics odd = build("picture B Back 0 0 9 9 1 1 10 20");
    EXPECT_TRUE(odd.ok());
    EXPECT_EQ(odd.warnings.size(), 1u) << "border outside origin..end is suspicious, not wrong";

    // These all fit: the _x2 picture is twice 10 by 20, and each mask has the size of its own
    // image.
    file("Back_x2.bmp", bmp(20, 40));
    file("Back_1.gif", gif(10, 20));
    file("Back_x2_8.bmp", bmp(20, 40));
    EXPECT_TRUE(build("picture B Back 0 0 10 20").ok());
    // One row too many: three times 20 is 60.
    file("Back_x3.bmp", bmp(30, 61));
    EXPECT_FALSE(build("picture B Back 0 0 10 20").ok()) << "a _x3 variant must be three times the picture";
    // Removed so that the next failure can only come from the mask.
    std::filesystem::remove(m_dir.path() / "Back_x3.bmp");
    // The mask has the size of the plain picture, but its image is the 20 by 40 _x2 one.
    file("Back_x2_1.gif", gif(10, 20));
    EXPECT_FALSE(build("picture B Back 0 0 10 20").ok()) << "a mask must have its image's size";
}

}  // namespace
}  // namespace skinc
