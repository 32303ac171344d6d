// The raster operations of the device contexts, checked against exact expectations and golden images.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "tests/device/gdi/gdi_surface.h"
#include "tests/support/golden_image.h"

namespace {

using device::Colour;
using device::Rect;
using device::rgb;
using device::Rop;
using testing_support::expect_golden;
using testing_support::GdiSurface;

const std::string kGolden = "tests/device/gdi/golden/";

// A 4 x 4 source with sixteen distinct colours, so a wrong source pixel shows.
void paint_source(GdiSurface& s) {
    // Red grows with x and green with y, so a wrong colour tells which source pixel was read: (2,
    // 1) is rgb(160, 100, 120). The values stay between 40 and 220, so the casts to uint8_t lose
    // nothing.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            device::set_pixel(s.dc(), x, y,
                              rgb(uint8_t(40 + 60 * x), uint8_t(40 + 60 * y), uint8_t(200 - 40 * x)));
        }
    }
}

TEST(RasterOps, EachRopCombinesSourceAndDestinationBitwise) {
    struct Case {
        Rop rop;
        Colour expected;
    };
    // Chosen so that the four results differ and a mixed-up operation cannot pass: copy gives
    // 0xFF0F33, OR 0xFFFF3F, AND 0xF00003 and XOR 0x0FFF3C.
    const Colour d = 0x00F0F00F;
    const Colour s = 0x00FF0F33;
    const std::array cases{Case{Rop::SrcCopy, s}, Case{Rop::SrcPaint, d | s}, Case{Rop::SrcAnd, d & s},
                           Case{Rop::SrcInvert, d ^ s}};
    for (const Case& c : cases) {
        // Fresh surfaces for each case keep the result of one operation from becoming the
        // destination of the next.
        GdiSurface dst(2, 2, d);
        GdiSurface src(2, 2, s);
        ASSERT_TRUE(device::bit_blt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop));
        EXPECT_EQ(dst.at(0, 0), c.expected) << std::hex << uint32_t(c.rop);
        EXPECT_EQ(dst.at(1, 0), d) << "outside the block stays";
    }
}

TEST(RasterOps, CopiesGolden) {
    GdiSurface src(4, 4);
    paint_source(src);
    GdiSurface dst(24, 16, rgb(0x20, 0x80, 0x20));
    // Splits the destination into two backgrounds at x = 12, so each operation in the loop below
    // is seen over both.
    device::fill_rect(dst.dc(), {12, 0, 24, 16}, rgb(0xF0, 0x0F, 0x55));
    int x = 0;
    // The blocks start at x = 0, 3, 6 and 9 and are 4 wide, so each shares a column with its
    // neighbour. The last one in the right half starts at 21 and loses its fourth column to the
    // edge at 24.
    for (Rop rop : {Rop::SrcCopy, Rop::SrcPaint, Rop::SrcAnd, Rop::SrcInvert}) {
        device::bit_blt(dst.dc(), x, 1, 4, 4, src.dc(), 0, 0, rop);
        device::bit_blt(dst.dc(), x + 12, 1, 4, 4, src.dc(), 0, 0, rop);
        x += 3;  // overlapping blocks show the order of drawing
    }
    // Partly outside the source: only the readable part is copied.
    device::bit_blt(dst.dc(), 2, 9, 6, 6, src.dc(), -1, 1, Rop::SrcCopy);
    // Partly outside the destination.
    device::bit_blt(dst.dc(), 21, 13, 4, 4, src.dc(), 0, 0, Rop::SrcCopy);
    // Of the 6 x 6 block read from (-1, 1), the source can supply columns 0 to 3 and rows 1 to 3.
    // At (21, 13) the destination has room for 3 x 3 pixels of the 4 x 4 block.
    expect_golden(dst.pixels(), kGolden + "copies.png");
}

TEST(RasterOps, WholeEnlargementRepeatsEveryPixel) {
    GdiSurface src(4, 4);
    paint_source(src);
    for (int n : {2, 3, 4}) {
        GdiSurface dst(4 * n, 4 * n);
        ASSERT_TRUE(
            device::stretch_blt(dst.dc(), {0, 0, 4 * n, 4 * n}, src.dc(), {0, 0, 4, 4}, Rop::SrcCopy));
        // Integer division leads each n x n block back to its one source pixel: with n = 3,
        // destination columns 6, 7 and 8 all expect source column 2. The assertion ends the test
        // at the first mismatch instead of reporting hundreds.
        for (int y = 0; y < 4 * n; ++y) {
            for (int x = 0; x < 4 * n; ++x)
                ASSERT_EQ(dst.at(x, y), src.at(x / n, y / n)) << n << " " << x << "," << y;
        }
    }
}

TEST(RasterOps, StretchGolden) {
    GdiSurface src(4, 4);
    paint_source(src);
    GdiSurface dst(32, 16, rgb(0x10, 0x10, 0x10));
    device::stretch_blt(dst.dc(), {0, 0, 8, 8}, src.dc(), {0, 0, 4, 4}, Rop::SrcCopy);    // x2
    // Right and bottom are exclusive, so this is 7 wide and 5 high. Neither is a multiple of 4,
    // which makes the golden image pin down how source pixels are shared out at uneven factors.
    device::stretch_blt(dst.dc(), {9, 0, 16, 5}, src.dc(), {0, 0, 4, 4}, Rop::SrcCopy);   // 7 x 5
    device::stretch_blt(dst.dc(), {17, 0, 19, 2}, src.dc(), {0, 0, 4, 4}, Rop::SrcCopy);  // shrink
    // The source part is 2 x 1 pixels, enlarged 6 times across and 3 times down. Reading beyond
    // the part would bring in a neighbouring colour.
    device::stretch_blt(dst.dc(), {20, 0, 32, 3}, src.dc(), {1, 1, 3, 2}, Rop::SrcCopy);  // a part
    // Columns are tripled while 4 rows spread over 7. The OR with the 0x10 background changes the
    // colours too: source pixel (0, 0), rgb(40, 40, 200), becomes rgb(56, 56, 216).
    device::stretch_blt(dst.dc(), {0, 9, 12, 16}, src.dc(), {0, 0, 4, 4},
                        Rop::SrcPaint);  // OR while stretching
    // Extents of 0 or less draw nothing and succeed.
    EXPECT_TRUE(device::stretch_blt(dst.dc(), {14, 9, 14, 16}, src.dc(), {0, 0, 4, 4}, Rop::SrcCopy));
    // Here the source is the bad side: right 1 lies left of left 2, a width of -1, which is not
    // taken as a request to mirror. Both calls come before the golden comparison, so a stray pixel
    // would show there.
    EXPECT_TRUE(device::stretch_blt(dst.dc(), {14, 9, 20, 16}, src.dc(), {2, 0, 1, 4}, Rop::SrcCopy));
    expect_golden(dst.pixels(), kGolden + "stretch.png");
}

TEST(RasterOps, TransparentColourIsLeftOut) {
    const Colour key = rgb(255, 0, 255);
    GdiSurface src(4, 4, rgb(10, 20, 30));
    device::fill_rect(src.dc(), {1, 1, 3, 3}, key);
    GdiSurface dst(8, 8, rgb(200, 200, 0));
    ASSERT_TRUE(device::transparent_blt(dst.dc(), {0, 0, 8, 8}, src.dc(), {0, 0, 4, 4}, key));
    // The key fills source pixels 1 and 2 in both directions, which the doubling turns into
    // destination 2 to 5. So (3, 3) and (5, 5) lie in the hole, while (6, 2) comes from source (3,
    // 1) and is drawn.
    EXPECT_EQ(dst.at(0, 0), rgb(10, 20, 30));
    EXPECT_EQ(dst.at(3, 3), rgb(200, 200, 0));
    EXPECT_EQ(dst.at(5, 5), rgb(200, 200, 0));
    EXPECT_EQ(dst.at(6, 2), rgb(10, 20, 30));
    expect_golden(dst.pixels(), kGolden + "transparent.png");
}

// The skin's masked copy: the mask (white opaque, black transparent) with OR, then the image (white in
// its transparent areas) with AND.
TEST(RasterOps, MaskedCopyKeepsTheBackgroundUnderBlackMaskPixels) {
    GdiSurface image(4, 4, rgb(255, 255, 255));
    GdiSurface mask(4, 4, 0);
    device::fill_rect(image.dc(), {1, 0, 3, 4}, rgb(200, 30, 60));
    device::fill_rect(mask.dc(), {1, 0, 3, 4}, rgb(255, 255, 255));
    GdiSurface dst(12, 8, rgb(0, 90, 180));
    // The lower half gets a second background, so the loop can show that the result under black
    // mask pixels follows the destination.
    device::fill_rect(dst.dc(), {0, 4, 12, 8}, rgb(250, 250, 20));
    for (int y : {0, 4}) {
        // The OR must come first. It turns the destination white where the mask is white, and the
        // AND then leaves the image there: 90 | 255 = 255, 255 & 30 = 30. Under black mask pixels
        // the OR changes nothing and the image's white keeps the background in the AND. In the
        // reverse order the masked area would end up white.
        device::bit_blt(dst.dc(), 2, y, 4, 4, mask.dc(), 0, 0, Rop::SrcPaint);
        device::bit_blt(dst.dc(), 2, y, 4, 4, image.dc(), 0, 0, Rop::SrcAnd);
        // Four columns become six, an uneven factor. Mask and image must be stretched by the same
        // pixel choice, or the edges would show white or mixed columns.
        device::stretch_blt(dst.dc(), {6, y, 12, y + 4}, mask.dc(), {0, 0, 4, 4}, Rop::SrcPaint);
        device::stretch_blt(dst.dc(), {6, y, 12, y + 4}, image.dc(), {0, 0, 4, 4}, Rop::SrcAnd);
    }
    EXPECT_EQ(dst.at(2, 0), rgb(0, 90, 180)) << "black mask pixel: background unchanged";
    EXPECT_EQ(dst.at(3, 0), rgb(200, 30, 60)) << "white mask pixel: image shown";
    EXPECT_EQ(dst.at(2, 5), rgb(250, 250, 20));
    expect_golden(dst.pixels(), kGolden + "masked.png");
}

TEST(RasterOps, PolylineLeavesOutItsLastPoint) {
    GdiSurface dst(8, 8);
    const std::vector<device::Point> line{{1, 1}, {5, 1}};
    ASSERT_TRUE(device::polyline(dst.dc(), line, rgb(255, 0, 0)));
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(dst.at(x, 1), rgb(255, 0, 0)) << x;
    EXPECT_EQ(dst.at(5, 1), 0u) << "the last point is not drawn";
    EXPECT_EQ(dst.at(0, 1), 0u);
    // A single point draws nothing at all.
    const std::vector<device::Point> dot{{3, 3}, {3, 3}};
    // Start and end are the same position, so the one candidate pixel is also the last point,
    // which is left out.
    device::polyline(dst.dc(), dot, rgb(255, 0, 0));
    EXPECT_EQ(dst.at(3, 3), 0u);
    // Far-away coordinates neither hang nor draw.
    const std::vector<device::Point> far{{0, 0}, {INT32_MAX, INT32_MIN}, {-2000000000, 7}};
    // The second segment spans more than 4 billion columns, so a difference taken in 32 bits would
    // overflow and a walk pixel by pixel would seem to hang.
    EXPECT_TRUE(device::polyline(dst.dc(), far, rgb(255, 0, 0)));
    // The line starts on this pixel, inside the bitmap, and still leaves it black: the call
    // succeeds without drawing the visible start.
    EXPECT_EQ(dst.at(0, 0), 0u);
}

TEST(RasterOps, FillsAndLinesGolden) {
    GdiSurface dst(20, 16, rgb(255, 255, 255));
    device::fill_rect(dst.dc(), {2, 2, 8, 6}, rgb(0, 0, 200));
    device::fill_rect(dst.dc(), {7, 5, 7, 9}, rgb(255, 0, 0));      // empty: right == left
    device::fill_rect(dst.dc(), {18, 14, 25, 20}, rgb(0, 160, 0));  // cut by the bitmap
    // The box returns to its first point, so the last point that polyline leaves out has already
    // been drawn as the start and no corner is missing.
    const std::vector<device::Point> box{{10, 1}, {18, 1}, {18, 7}, {10, 7}, {10, 1}};
    device::polyline(dst.dc(), box, rgb(0, 0, 0));
    // One segment is steeper than 45 degrees, (8, 9) to (12, 15), and two are flatter, with both
    // rising and falling lines among them.
    const std::vector<device::Point> slopes{{1, 15}, {8, 9}, {12, 15}, {19, 13}};
    device::polyline(dst.dc(), slopes, rgb(200, 0, 120));
    expect_golden(dst.pixels(), kGolden + "fills_lines.png");
}

TEST(RasterOps, ClipIsTheSystemClipTimesTheApplicationClip) {
    GdiSurface dst(16, 16);
    device::set_system_clip(dst.dc(), Rect{2, 2, 12, 12});
    // Each call can only narrow the clip: {2, 2, 12, 12} becomes {6, 2, 12, 8} here and {6, 4, 10,
    // 8} after the next call.
    device::intersect_clip_rect(dst.dc(), {6, 0, 16, 8});
    device::intersect_clip_rect(dst.dc(), {0, 4, 10, 16});
    EXPECT_EQ(device::get_clip_box(dst.dc()), (Rect{6, 4, 10, 8}));
    device::fill_rect(dst.dc(), {0, 0, 16, 16}, rgb(9, 9, 9));
    // get_pixel obeys the clip and reports an invalid colour outside it, although (5, 5) lies in
    // the bitmap. The surface's at() still reads such pixels, which the checks below rely on.
    EXPECT_EQ(device::get_pixel(dst.dc(), 5, 5), device::kInvalidColour) << "outside the clip";
    EXPECT_EQ(device::get_pixel(dst.dc(), 6, 4), rgb(9, 9, 9));
    device::remove_clip(dst.dc());
    EXPECT_EQ(device::get_clip_box(dst.dc()), (Rect{2, 2, 12, 12})) << "the system clip stays";
    EXPECT_EQ(dst.at(5, 5), 0u);
    // Removing the clip does not undo the drawing. Right and bottom are exclusive, so (9, 7) is
    // the last painted pixel of the clip and (10, 7) is already outside.
    EXPECT_EQ(dst.at(9, 7), rgb(9, 9, 9));
    EXPECT_EQ(dst.at(10, 7), 0u);
    // A clip pushed outside the bitmap is empty: nothing is drawn.
    device::intersect_clip_rect(dst.dc(), {20, 20, 30, 30});
    device::fill_rect(dst.dc(), {0, 0, 16, 16}, rgb(1, 2, 3));
    // (3, 3) lies inside the system clip and was not painted before, so it would show an empty
    // clip being mistaken for no clip.
    EXPECT_EQ(dst.at(3, 3), 0u);
}

TEST(RasterOps, OriginMovesEveryCoordinate) {
    GdiSurface dst(10, 10);
    // Logical (0, 0) now means bitmap pixel (3, 4). The drawing, reading and clip calls below take
    // logical coordinates, while at() takes bitmap ones.
    device::set_origin(dst.dc(), {3, 4});
    device::fill_rect(dst.dc(), {0, 0, 1, 1}, rgb(1, 2, 3));
    EXPECT_EQ(dst.at(3, 4), rgb(1, 2, 3));
    EXPECT_EQ(device::get_pixel(dst.dc(), 0, 0), rgb(1, 2, 3));
    device::intersect_clip_rect(dst.dc(), {0, 0, 2, 2});
    // The clip box is reported in logical coordinates too; on the bitmap it is {3, 4, 5, 6}.
    // Logical (2, 0) is bitmap pixel (5, 4), which exists but is just past the clip.
    EXPECT_EQ(device::get_clip_box(dst.dc()), (Rect{0, 0, 2, 2}));
    EXPECT_EQ(device::get_pixel(dst.dc(), 2, 0), device::kInvalidColour);
}

TEST(GdiObjects, ABitmapLivesInOneDcAtATime) {
    const device::BitmapId bitmap = device::create_bitmap(4, 4);
    const device::DcId a = device::create_compatible_dc();
    const device::DcId b = device::create_compatible_dc();
    // Selecting returns the bitmap that was in the DC before, at first its stock bitmap. Keep that
    // id: selecting it again is how the test frees its own bitmap.
    const device::BitmapId stock = device::select_bitmap(a, bitmap);
    ASSERT_TRUE(stock);
    EXPECT_FALSE(device::select_bitmap(b, bitmap)) << "already selected into another DC";
    EXPECT_FALSE(device::delete_bitmap(bitmap)) << "still selected";
    EXPECT_EQ(device::select_bitmap(a, stock), bitmap);
    EXPECT_TRUE(device::select_bitmap(b, bitmap));
    EXPECT_TRUE(device::delete_dc(b));
    EXPECT_TRUE(device::delete_bitmap(bitmap)) << "deleting the DC released it";
    EXPECT_TRUE(device::delete_dc(a));
}

TEST(GdiObjects, StaleHandlesAreFoundMissing) {
    const device::BitmapId bitmap = device::create_bitmap(2, 2);
    const device::DcId dc = device::create_compatible_dc();
    ASSERT_TRUE(device::delete_bitmap(bitmap));
    ASSERT_TRUE(device::delete_dc(dc));
    EXPECT_FALSE(device::delete_bitmap(bitmap));
    // The new bitmap is valid, so the refusal can come only from the deleted DC.
    EXPECT_FALSE(device::select_bitmap(dc, device::create_bitmap(1, 1)));
    EXPECT_FALSE(device::fill_rect(dc, {0, 0, 1, 1}, 0));
    EXPECT_EQ(device::get_pixel(dc, 0, 0), device::kInvalidColour);
    // A new bitmap has been created since this one was deleted, and the old id must not lead to
    // it.
    EXPECT_FALSE(device::get_bitmap_info(bitmap));
    EXPECT_EQ(device::bitmap_pixels(bitmap), nullptr);
    EXPECT_FALSE(device::create_bitmap(0, 5));
    EXPECT_FALSE(device::create_bitmap(5, -1));
    // INT32_MIN has no positive counterpart in 32 bits, so it cannot be turned into a row count as
    // other negative heights can.
    EXPECT_FALSE(device::create_dib_section(4, INT32_MIN, nullptr));
    // A DC with only its stock bitmap draws nothing and does not fail.
    const device::DcId empty = device::create_compatible_dc();
    EXPECT_TRUE(device::fill_rect(empty, {0, 0, 1, 1}, 0));
    device::delete_dc(empty);
}

TEST(GdiObjects, DibSectionsExposeTheirRowsInMemoryOrder) {
    // The sign of the height picks the row order: 3 stores the bottom row first, -3 the top row.
    for (int height : {3, -3}) {
        device::Pixel* bits = nullptr;
        const device::BitmapId dib = device::create_dib_section(2, height, &bits);
        ASSERT_TRUE(dib);
        ASSERT_NE(bits, nullptr);
        bits[0] = 0x00112233;  // the first row in memory
        const device::DcId dc = device::create_compatible_dc();
        const device::BitmapId stock = device::select_bitmap(dc, dib);
        const int y = height < 0 ? 0 : 2;  // top-down: the top row; bottom-up: the bottom row
        // Memory holds a Pixel while get_pixel returns a Colour, so the value is converted before
        // comparing. Its three bytes differ, so swapped channels would show.
        EXPECT_EQ(device::get_pixel(dc, 0, y), device::colour_from_pixel(0x00112233)) << height;
        const auto info = device::get_bitmap_info(dib);
        ASSERT_TRUE(info);
        // The reported height is positive in both rounds; the sign survives only as the row order.
        EXPECT_EQ(info->height, 3);
        EXPECT_EQ(info->row_order, height < 0 ? device::RowOrder::TopDown : device::RowOrder::BottomUp);
        // A bitmap that is still selected cannot be deleted, so the stock bitmap goes back first.
        device::select_bitmap(dc, stock);
        device::delete_dc(dc);
        device::delete_bitmap(dib);
    }
}

TEST(GdiObjects, ScreenDcReportsTheDevice) {
    EXPECT_EQ(device::get_device_caps(device::screen_dc(), device::DeviceCap::BitsPerPixel), 32);
    EXPECT_EQ(device::get_device_caps(device::screen_dc(), device::DeviceCap::LogPixelsY), 96);
    // The screen DC is not one the caller created, and the attempt to delete it is refused.
    EXPECT_FALSE(device::delete_dc(device::screen_dc()));
}

}  // namespace

namespace {

// The layer's calls are safe from any thread: two threads drawing into their own bitmaps at once
// (with text through the shared glyph caches) each get exactly their own result.
TEST(GdiObjects, TwoThreadsDrawAtOnce) {
    // Each thread counts its mismatches in an int of its own, which the test reads after both
    // joins, so the counters need no lock.
    const auto work = [](Colour colour, int* wrong) {
        for (int round = 0; round < 200; ++round) {
            GdiSurface a(16, 16, colour);
            GdiSurface b(16, 16);
            device::bit_blt(b.dc(), 0, 0, 16, 16, a.dc(), 0, 0, Rop::SrcCopy);
            Rect r{0, 0, 16, 16};
            // With an opaque background the text could paint over the copied colour that is
            // checked below.
            device::set_background_mode(b.dc(), device::BackgroundMode::Transparent);
            device::draw_text(b.dc(), L"x", r, device::text_format::SingleLine);
            if (b.at(15, 15) != colour)
                ++*wrong;
        }
    };
    int wrong_a = 0;
    int wrong_b = 0;
    // The two colours differ, so a pixel that strays from one thread's drawing into the other's is
    // counted as wrong.
    std::thread first(work, rgb(10, 20, 30), &wrong_a);
    std::thread second(work, rgb(200, 100, 50), &wrong_b);
    first.join();
    second.join();
    EXPECT_EQ(wrong_a, 0);
    EXPECT_EQ(wrong_b, 0);
}

}  // namespace
