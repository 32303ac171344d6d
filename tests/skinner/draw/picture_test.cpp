// Finding, loading, sharing and hit-testing skin pictures.
#include "skinner/draw/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "device/gdi/gdi.h"

#include "skinner/draw/nine_part.h"
#include "skinner/skin/skin_picture_check.h"
#include "tests/support/golden_image.h"
#include "tests/support/outside_tool.h"
#include "tests/support/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using device::PixelBuffer;
using skinner::Picture;
using testing_support::bmp_of;
using testing_support::FakeSkinFiles;
using testing_support::filled_buffer;
using testing_support::png_of;

const std::wstring kSkin = L"/skins/test.skn";

PixelBuffer solid(int w, int h, device::Pixel v) {
    return filled_buffer(w, h, v);
}

// The member pointer chooses which bitmap of the record to read, the image or the mask. Nothing is
// checked on the way, so a caller has to make sure first that the picture is loaded. The top byte
// is dropped to leave the plain colour.
device::Pixel pixel_of(const Picture& p, device::BitmapId (skinner::PictureRep::*which)() const, int x,
                       int y) {
    return device::bitmap_pixels((p.get_rep()->*which)())->at(x, y) & 0xFFFFFF;
}

// The two files differ in size and colour, so the result shows which was taken. The variant is
// already meant for scale 2: its 5 pixels must stay 5 and not become 10.
TEST(PictureLoading, ScaleVariantIsUsedAsItIs) {
    FakeSkinFiles files;
    files.archive[L"Back.bmp"] = bmp_of(solid(3, 2, 0x112233));
    files.archive[L"Back_x2.bmp"] = bmp_of(solid(5, 5, 0x445566));
    Picture p(kSkin, L"Back", false, 2);
    ASSERT_TRUE(p.get_rep()->is_loaded());
    EXPECT_EQ(p.get_rep()->width(), 5);
    EXPECT_EQ(device::get_bitmap_info(p.get_rep()->image())->width, 5) << "not enlarged again";
    EXPECT_EQ(pixel_of(p, &skinner::PictureRep::image, 0, 0), 0x445566u);
    EXPECT_EQ(p.get_size(), (skinner::Point{5, 5}));
}

// The failure message names the picture and the skin's folder.
TEST(PictureLoading, APictureFoundNowhereKeepsItsNameAndTheSkinFolder) {
    FakeSkinFiles files;
    Picture p(kSkin, L"Nowhere", false, 2);
    // A failed search still gives a record, which holds what a message needs: the name, the scale,
    // and the skin's path cut after its last slash.
    ASSERT_NE(p.get_rep(), nullptr);
    EXPECT_FALSE(p.get_rep()->is_loaded());
    EXPECT_EQ(p.get_rep()->name(), L"Nowhere");
    EXPECT_EQ(p.get_rep()->base_path(), L"/skins/");
    EXPECT_EQ(p.get_rep()->scale(), 2);
}

TEST(PictureLoading, WithoutAVariantThePictureIsEnlarged) {
    FakeSkinFiles files;
    PixelBuffer two(2, 1);
    two.set(0, 0, 0xAA0000);
    two.set(1, 0, 0x00BB00);
    files.archive[L"Back.bmp"] = bmp_of(two);
    files.archive[L"Back_1.bmp"] = bmp_of(solid(2, 1, 0xFFFFFF));
    Picture p(kSkin, L"Back", false, 2);
    const skinner::PictureRep& rep = *p.get_rep();
    ASSERT_TRUE(rep.is_loaded());
    // width() reports the 2 pixels of the file, while the bitmap itself is 4 x 2. Code that
    // addresses pixels of the bitmap must not use width() as its limit.
    EXPECT_EQ(rep.width(), 2) << "the size as loaded, before enlarging";
    const auto info = device::get_bitmap_info(rep.image());
    EXPECT_EQ(info->width, 4);
    EXPECT_EQ(info->height, 2);
    // The mask is enlarged together with the image, since the two are read at the same
    // coordinates.
    EXPECT_EQ(device::get_bitmap_info(rep.mask())->width, 4);
    // Each source pixel becomes a 2 x 2 block: (1, 1) is the far corner of the first block and (2,
    // 0) the start of the second. Exact colours on both sides of the seam mean plain copying
    // without smoothing.
    EXPECT_EQ(pixel_of(p, &skinner::PictureRep::image, 1, 1), 0xAA0000u);
    EXPECT_EQ(pixel_of(p, &skinner::PictureRep::image, 2, 0), 0x00BB00u);
}

// The _1 mask wins when both companions exist, and the picture then counts as having no alpha
// mask. The _8 mask is used only without a _1, and a picture with neither has no mask at all.
TEST(PictureLoading, MaskCompanions) {
    struct Case {
        bool one;
        bool eight;
        bool has_mask;
        bool alpha;
    };
    for (const Case c :
         {Case{true, true, true, false}, Case{false, true, true, true}, Case{false, false, false, false}}) {
        FakeSkinFiles files;
        files.archive[L"Knob.bmp"] = bmp_of(solid(2, 2, 0x808080));
        if (c.one)
            files.archive[L"Knob_1.bmp"] = bmp_of(solid(2, 2, 0xFFFFFF));
        if (c.eight)
            files.folder[L"Knob_8.png"] = png_of(solid(2, 2, 0x7F7F7F));
        Picture p(kSkin, L"Knob", false);
        EXPECT_EQ(bool(p.get_rep()->mask()), c.has_mask) << c.one << c.eight;
        EXPECT_EQ(p.get_rep()->has_alpha_mask(), c.alpha) << c.one << c.eight;
    }
}

// The search order, as a table of which files exist and which one wins (its colour), or none.
TEST(PictureLoading, SearchOrder) {
    // Both byte lists begin with a correct signature and then stop, so they are recognised as GIF
    // and PNG but cannot be decoded.
    const auto broken_gif = skinner::PictureBytes{'G', 'I', 'F', '8', '9', 'a', 1, 0};
    const auto broken_png = skinner::PictureBytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    struct Case {
        const char* what;
        std::map<std::wstring, skinner::PictureBytes> archive;
        std::map<std::wstring, skinner::PictureBytes> folder;
        device::Pixel expected;  // 0: not loaded
    };
    // Every file that decodes has its own colour, so the expected number tells which was loaded.
    // Some names do not match their content, such as PNG bytes in P.gif: the content decides how
    // to decode. A broken file does not have the same effect everywhere: a bad GIF in the archive
    // or a bad BMP in the folder ends the search, while a bad PNG in the folder lets it continue.
    const Case cases[] = {
        {"archive gif before bmp",
         {{L"P.gif", png_of(solid(1, 1, 0x000001))}, {L"P.bmp", bmp_of(solid(1, 1, 2))}},
         {},
         1},
        {"archive bmp before folder",
         {{L"P.bmp", bmp_of(solid(1, 1, 2))}},
         {{L"P.png", png_of(solid(1, 1, 3))}},
         2},
        {"a rejected archive gif ends the search",
         {{L"P.gif", broken_gif}},
         {{L"P.png", png_of(solid(1, 1, 3))}},
         0},
        {"folder png before bmp",
         {},
         {{L"P.png", png_of(solid(1, 1, 3))}, {L"P.bmp", bmp_of(solid(1, 1, 4))}},
         3},
        {"a broken png lets the search go on",
         {},
         {{L"P.png", broken_png}, {L"P.bmp", bmp_of(solid(1, 1, 4))}},
         4},
        {"a broken folder bmp is the answer",
         {},
         {{L"P.bmp", skinner::PictureBytes{'B', 'M'}}, {L"P.jpg", bmp_of(solid(1, 1, 5))}},
         0},
        {"folder jpg last", {}, {{L"P.jpg", bmp_of(solid(1, 1, 5))}}, 5},
        {"found nowhere", {}, {}, 0},
    };
    for (const Case& c : cases) {
        FakeSkinFiles files;
        files.archive = c.archive;
        files.folder = c.folder;
        // The handle dies at the end of each round and takes its cache entry with it. If it lived
        // on, the next case would ask for the same skin, name and scale and get the previous
        // picture.
        Picture p(kSkin, L"P", false);
        ASSERT_EQ(p.get_rep()->is_loaded(), c.expected != 0) << c.what;
        if (c.expected != 0) {
            EXPECT_EQ(pixel_of(p, &skinner::PictureRep::image, 0, 0), c.expected) << c.what;
        }
    }
}

// The default source: stored entries of the skin archive (names compared case-insensitively) and
// files beside it.
TEST(PictureLoading, FromTheSkinArchiveAndItsFolder) {
    TLX_REQUIRE_TOOL("zip");
    testing_support::TempDir dir;
    const auto write = [&](const std::string& name, const skinner::PictureBytes& bytes) {
        std::ofstream out(dir.file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write("BACK.BMP", bmp_of(solid(2, 2, 0x0000AA)));
    write("Logo.png", png_of(solid(3, 4, 0x102030)));
    write("main.skin", {1, 2, 3});
    // The option -0 stores the entries without compression, and -j drops the directories, so the
    // archive holds bare file names.
    const auto zipped = testing_support::run_tool(
        {"zip", "-q", "-0", "-j", dir.file("skin.skn"), dir.file("main.skin"), dir.file("BACK.BMP")});
    ASSERT_EQ(zipped.exit_code, 0);
    // With the loose file gone, Back can only come from the archive. Logo.png was not zipped and
    // can only come from the folder.
    std::filesystem::remove(dir.file("BACK.BMP"));
    const std::string narrow = dir.file("skin.skn");
    // Each char is widened on its own, which is right for a path made of ASCII characters.
    const std::wstring skin(narrow.begin(), narrow.end());
    Picture back(skin, L"Back", false);
    ASSERT_TRUE(back.get_rep()->is_loaded()) << "archive entry found whatever its case";
    EXPECT_EQ(pixel_of(back, &skinner::PictureRep::image, 1, 1), 0x0000AAu);
    Picture logo(skin, L"Logo", true);
    ASSERT_TRUE(logo.get_rep()->is_loaded());
    EXPECT_EQ(logo.get_size(), (skinner::Point{3, 4}));
    EXPECT_FALSE(Picture(skin, L"Missing", false).get_rep()->is_loaded());
}

// Skin loading asks the picture layer: a picture whose file is there but does not decode fails it.
TEST(PictureLoading, SkinPictureCheck) {
    FakeSkinFiles files;
    files.archive[L"Good.bmp"] = bmp_of(solid(1, 1, 1));
    // The signature is there but no usable header follows, so the entry exists and fails only when
    // it is decoded.
    files.archive[L"Bad.bmp"] = skinner::PictureBytes{'B', 'M', 0, 0};
    const auto check = skinner::install_skin_picture_check();
    const std::vector<std::string> entries{"Good.bmp", "Bad.bmp"};
    EXPECT_TRUE(skinner::load_skin_picture({kSkin, L"Good", 1, entries}));
    EXPECT_FALSE(skinner::load_skin_picture({kSkin, L"Bad", 1, entries}));
}

// The cache is keyed by skin, name and scale. Stretching belongs to the handle, so handles that
// differ only in that share one record.
TEST(PictureCache, HandlesShareOneRepAndFreeIt) {
    FakeSkinFiles files;
    files.archive[L"Back.bmp"] = bmp_of(solid(2, 2, 0x123456));
    EXPECT_EQ(Picture::cache_size(), 0u);
    {
        // The first handle sits in a unique_ptr so that it can be destroyed before the others; the
        // record it loaded must outlive it.
        auto a = std::make_unique<Picture>(kSkin, L"Back", false);
        const int reads = files.reads;
        Picture b(kSkin, L"Back", true);
        EXPECT_EQ(files.reads, reads) << "the second handle loads nothing";
        EXPECT_EQ(a->get_rep(), b.get_rep());
        Picture c = b;
        // Assigning between handles of the same entry must leave its count of users right: too few
        // would free the record under b, too many would keep it in the cache after the block.
        c = *a;  // both already share the entry
        a.reset();
        EXPECT_EQ(Picture::cache_size(), 1u);
        EXPECT_TRUE(b.get_rep()->is_loaded());
        Picture other(kSkin, L"Back", false, 2);
        EXPECT_NE(other.get_rep(), b.get_rep()) << "another scale is another entry";
        EXPECT_EQ(Picture::cache_size(), 2u);
    }
    EXPECT_EQ(Picture::cache_size(), 0u);
    const int reads = files.reads;
    // A new read proves that the entry was really dropped and not just left out of the count.
    Picture again(kSkin, L"Back", false);
    EXPECT_GT(files.reads, reads) << "a handle made later loads it again";
}

// The size is the end minus the origin, 18 - 2 by 9 - 1, and not the 20 x 10 of the bitmap. The
// fixed size is what remains with an empty middle: 6 + 3 across and 3 + 2 down.
TEST(PictureGeometry, Sizes) {
    FakeSkinFiles files;
    files.archive[L"Frame.bmp"] = bmp_of(solid(20, 10, 0));
    Picture p(kSkin, L"Frame", false);
    p.set_origin({2, 1});
    p.set_border_min({5, 3});
    p.set_border_max({12, 6});
    p.set_end({18, 9});
    EXPECT_EQ(p.get_size(), (skinner::Point{16, 8}));
    EXPECT_EQ(p.get_fixed_size(), (skinner::Point{(18 - 12) + (5 - 2), (9 - 6) + (3 - 1)}));
}

TEST(PictureHitTest, MapsPointsLikeTheDrawing) {
    struct Case {
        const char* what;
        int a, b, c, d, e, f, g;
        bool stretch;
        int expected;
    };
    // The source marks 7, 10, 14, 20 make a left part of 3 columns, a middle of 4 and a right part
    // of 6. Tiled, point 9 is 6 into the middle, 6 % 4 = 2, so column 12. Point 97 is 3 into the
    // right part, which starts at 94, so 14 + 3 = 17. Stretched, point 50 is 47 into a middle of
    // 91, and 47 * 4 / 91 = 2 gives 12. An empty middle must not lead to a division by zero. In
    // the last row both corners shrink from 8 to 5, and the right one loses its first 3 columns.
    const Case cases[] = {
        {"tiled middle", 9, 0, 100, 7, 10, 14, 20, false, 12},
        {"left part", 2, 0, 100, 7, 10, 14, 20, false, 9},
        {"right part", 97, 0, 100, 7, 10, 14, 20, false, 17},
        {"stretched middle", 50, 0, 100, 7, 10, 14, 20, true, 10 + (47 * 4) / 91},
        {"before the box", -1, 0, 100, 7, 10, 14, 20, false, -1},
        {"at the box end", 100, 0, 100, 7, 10, 14, 20, false, -1},
        {"zero-width middle gives its own column", 5, 0, 100, 0, 3, 3, 6, false, 3},
        {"shrunk corners: right part starts earlier", 5, 0, 10, 0, 8, 8, 16, false, 8 + 3 + 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(skinner::map_to_source(c.a, c.b, c.c, c.d, c.e, c.f, c.g, c.stretch), c.expected) << c.what;
    }
}

TEST(PictureHitTest, MaskDecides) {
    FakeSkinFiles files;
    files.archive[L"Dot.bmp"] = bmp_of(solid(4, 4, 0x808080));
    // Only pixel (1, 1) is opaque. With the box at (10, 20), point (11, 21) falls on it and (12,
    // 21) on the black pixel beside it.
    PixelBuffer mask = solid(4, 4, 0);
    mask.set(1, 1, 0xFFFFFF);
    files.archive[L"Dot_1.bmp"] = bmp_of(mask);
    files.archive[L"Plain.bmp"] = bmp_of(solid(4, 4, 0x808080));
    Picture dot(kSkin, L"Dot", false);
    EXPECT_FALSE(dot.is_transparent_at({11, 21}, {10, 20}, {4, 4}));
    EXPECT_TRUE(dot.is_transparent_at({12, 21}, {10, 20}, {4, 4}));
    Picture plain(kSkin, L"Plain", false);
    EXPECT_FALSE(plain.is_transparent_at({13, 23}, {10, 20}, {4, 4})) << "no mask: opaque inside";
    // The box is 4 wide from x = 10, so 13 is its last column and 14 is already outside, where
    // even a picture without a mask is transparent.
    EXPECT_TRUE(plain.is_transparent_at({14, 23}, {10, 20}, {4, 4})) << "outside the box";
    EXPECT_TRUE(Picture().is_transparent_at({0, 0}, {0, 0}, {4, 4})) << "empty handle";
}

// Parts that fit stay as they are; otherwise they are reduced until together they fill the box.
// The results agree with taking half of the excess from each: 8 and 8 in 10 lose 3 each. For 3 and
// 9 in 4 the excess is 8, so the low part would be -1 and is held at 0, and the high part, then 5,
// is cut to the box, 4.
TEST(NinePart, ShrinksCornersThatDoNotFit) {
    struct Case {
        int low, high, box, want_low, want_high;
    };
    for (const Case c :
         {Case{8, 8, 10, 5, 5}, Case{3, 9, 4, 0, 4}, Case{3, 3, 10, 3, 3}, Case{0, 5, 3, 0, 3}}) {
        // The function changes its first two arguments in place, so it gets copies, and the
        // failure messages can still show the starting values.
        int low = c.low;
        int high = c.high;
        skinner::shrink_fixed_parts(low, high, c.box);
        EXPECT_EQ(low, c.want_low) << c.low << " " << c.high << " " << c.box;
        EXPECT_EQ(high, c.want_high) << c.low << " " << c.high << " " << c.box;
    }
}

}  // namespace
