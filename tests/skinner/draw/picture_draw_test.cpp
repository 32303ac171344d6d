// Drawing skin pictures: nine-part grids (masked, tiled, stretched, one-colour strips) at scales 1 and 2,
// and blending through an 8-bit mask. Golden images hold the whole scenes; the cases below them check
// the rules that a golden image alone would not explain.
#include <gtest/gtest.h>

#include "skinner/draw/alpha_buffer.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/hdc_selector.h"
#include "skinner/draw/picture.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "tests/device/gdi/gdi_surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/picture_fixtures.h"

namespace {

using device::PixelBuffer;
using skinner::Canvas;
using skinner::Picture;
using skinner::Point;
using testing_support::bmp_of;
using testing_support::FakeSkinFiles;
using testing_support::GdiSurface;
using testing_support::png_of;

const std::wstring kSkin = L"/skins/test.skn";
const std::string kGolden = "tests/skinner/draw/golden/";

// A 3 x 3 frame: every pixel its own colour, so each part of the grid shows where it came from.
PixelBuffer frame_pixels() {
    // The colours run row by row: entry 3 is the left edge, 4 the centre and 5 the right edge, the
    // values the strip test below looks for. None is 0, the value an undrawn surface pixel reads
    // as.
    static const device::Pixel kColours[9] = {0xC00000, 0x00C000, 0x0000C0, 0xC0C000, 0xF0F0F0,
                                              0x00C0C0, 0xC000C0, 0x606060, 0x303090};
    PixelBuffer p(3, 3);
    for (int i = 0; i < 9; ++i)
        p.set(i % 3, i / 3, kColours[i]);
    return p;
}

// An 8 x 8 button: 2-pixel corners, a 4 x 4 middle of four coloured quarters, and a mask that cuts the
// outer corner pixels away (the image is white there, as skins keep it).
void add_button(FakeSkinFiles& files) {
    PixelBuffer image(8, 8);
    PixelBuffer mask(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool border = x < 2 || x >= 6 || y < 2 || y >= 6;
            const bool cut = (x == 0 || x == 7) && (y == 0 || y == 7);
            // The top left and bottom right quarters of the middle share one colour and the other
            // two quarters the second, so a shifted, mirrored or wrongly cut tile changes the
            // picture.
            device::Pixel v = border ? 0x204080 : ((x < 4) == (y < 4) ? 0xE0A020 : 0x20A0E0);
            if (cut)
                v = 0xFFFFFF;
            image.set(x, y, v);
            // In the mask black removes a pixel and white keeps it. The removed corners are white
            // in the image, so a mask that is ignored shows up as white dots.
            mask.set(x, y, cut ? 0 : 0xFFFFFF);
        }
    }
    files.archive[L"Button.bmp"] = bmp_of(image);
    files.archive[L"Button_1.bmp"] = bmp_of(mask);
}

// A 4 x 4 glow: one colour, opacity rising from 0 (left column) to 255 (right column).
void add_glow(FakeSkinFiles& files) {
    files.archive[L"Glow.bmp"] = bmp_of(testing_support::filled_buffer(4, 4, 0xFF2000));
    PixelBuffer levels(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The four columns get the levels 0, 85, 170 and 255. The level is repeated in the
            // three colour channels to make a plain grey.
            const device::Pixel l = device::Pixel(x * 85);
            levels.set(x, y, l << 16 | l << 8 | l);
        }
    }
    files.folder[L"Glow_8.png"] = png_of(levels);
}

// Corners are given in the pixels of the unscaled bitmap. These pictures have no _x2 variant and
// are enlarged on loading, so the coordinates must grow with them: the frame's marks 1, 2, 3
// become 2, 4, 6 at scale 2. Note that the Picture constructor takes stretch before scale, the
// reverse of this function; bool and int convert to each other, so a swap would still compile.
Picture grid(const std::wstring& name, int scale, Point border_min, Point border_max, Point end,
             bool stretch) {
    Picture p(kSkin, name, stretch, scale);
    p.set_origin({0, 0});
    p.set_border_min({border_min.x * scale, border_min.y * scale});
    p.set_border_max({border_max.x * scale, border_max.y * scale});
    p.set_end({end.x * scale, end.y * scale});
    return p;
}

// Two-pixel stripes in two colours, so that places cut out by a mask or partly covered by the glow
// can be told from drawn ones.
void background(GdiSurface& s) {
    const int w = s.pixels().width();
    const int h = s.pixels().height();
    for (int y = 0; y < h; y += 4)
        device::fill_rect(s.dc(), {0, y, w, y + 2}, device::rgb(230, 230, 230));
    for (int y = 2; y < h; y += 4)
        device::fill_rect(s.dc(), {0, y, w, y + 2}, device::rgb(90, 110, 90));
}

void draw_scene(int scale) {
    FakeSkinFiles files;
    files.archive[L"Frame.bmp"] = bmp_of(frame_pixels());
    add_button(files);
    add_glow(files);
    const int s = scale;
    GdiSurface surface(70 * s, 40 * s);
    background(surface);
    Canvas canvas(surface.dc(), {0, 0}, {70 * s, 40 * s});
    grid(L"Frame", s, {1, 1}, {2, 2}, {3, 3}, false).draw(canvas, {2 * s, 2 * s}, {20 * s, 12 * s});
    // The middle of this box is 15 x 9 at scale 1 and the tile is 4 x 4, so the last tile is cut
    // in both directions. The next call draws the same box stretched, for comparison.
    grid(L"Button", s, {2, 2}, {6, 6}, {8, 8}, false).draw(canvas, {24 * s, 2 * s}, {19 * s, 13 * s});
    grid(L"Button", s, {2, 2}, {6, 6}, {8, 8}, true).draw(canvas, {46 * s, 2 * s}, {19 * s, 13 * s});
    // The corners need 2 + 2 pixels and the box has 3, so they have to be shrunk and no room is
    // left for the middle.
    grid(L"Button", s, {2, 2}, {6, 6}, {8, 8}, false)
        .draw(canvas, {2 * s, 18 * s}, {3 * s, 3 * s});  // shrunk
    grid(L"Glow", s, {1, 1}, {3, 3}, {4, 4}, true).draw(canvas, {10 * s, 18 * s}, {24 * s, 12 * s});
    // The clip lies inside the button's middle. At scale 1 that middle starts at x = 38 and the
    // clip at 40, so the visible part opens on the third column of a tile: tiling must count from
    // the box and not from the clip.
    canvas.push_clip({40 * s, 20 * s}, {12 * s, 8 * s});
    grid(L"Button", s, {2, 2}, {6, 6}, {8, 8}, false).draw(canvas, {36 * s, 18 * s}, {30 * s, 20 * s});
    canvas.pop_clip();
    testing_support::expect_golden(surface.pixels(),
                                   kGolden + "nine_part_x" + std::to_string(scale) + ".png");
}

TEST(PictureDraw, SceneAtScale1) {
    draw_scene(1);
}
TEST(PictureDraw, SceneAtScale2) {
    draw_scene(2);
}

// One-pixel strips become lines and fills in the strip's colour: at scale 2 two of each.
TEST(PictureDraw, FrameStripsFillTheirWholeLength) {
    for (int s : {1, 2}) {
        FakeSkinFiles files;
        files.archive[L"Frame.bmp"] = bmp_of(frame_pixels());
        GdiSurface surface(30, 30);
        Canvas canvas(surface.dc(), {0, 0}, {30, 30});
        grid(L"Frame", s, {1, 1}, {2, 2}, {3, 3}, false).draw(canvas, {0, 0}, {30, 20});
        for (int i = 0; i < s; ++i) {
            // The rows of the corners are left out. Canvas lines omit their end point, so a strip
            // drawn one pixel short would fail at the last row checked, y = 19 - s.
            for (int y = s; y < 20 - s; ++y) {
                ASSERT_EQ(surface.at(i, y), device::colour_from_pixel(0xC0C000)) << s << " left edge " << y;
                ASSERT_EQ(surface.at(29 - i, y), device::colour_from_pixel(0x00C0C0))
                    << s << " right edge " << y;
            }
        }
        EXPECT_EQ(surface.at(15, 10), device::colour_from_pixel(0xF0F0F0)) << "centre";
        EXPECT_EQ(surface.at(15, 20), 0u) << "nothing below the box";
    }
}

// A box 10 wide takes two whole tiles and two columns of a third. Column 10 lies just outside and
// must keep the background, whose value 9 does not occur in the tile.
TEST(PictureDraw, TilesAreCutAtTheEnd) {
    FakeSkinFiles files;
    PixelBuffer strip(4, 1);  // a 4-pixel tile: columns 1, 2, 3, 4
    for (int x = 0; x < 4; ++x)
        strip.set(x, 0, device::Pixel(x + 1));
    files.archive[L"Strip.bmp"] = bmp_of(strip);
    Picture p(kSkin, L"Strip", false);  // the whole bitmap is the middle
    GdiSurface surface(12, 1, device::rgb(9, 9, 9));
    Canvas canvas(surface.dc(), {0, 0}, {12, 1});
    p.draw(canvas, {0, 0}, {10, 1});
    const int expected[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(surface.pixels().at(x, 0) & 0xFFFFFF, device::Pixel(expected[x])) << x;
    EXPECT_EQ(surface.at(10, 0), device::rgb(9, 9, 9));
}

// Four ways to draw nothing: a handle without a picture, a box of zero width, a box of negative
// height, and a picture that was not found. None of them may fail or touch the surface.
TEST(PictureDraw, NothingForEmptyHandlesAndBoxes) {
    GdiSurface surface(4, 4, device::rgb(1, 2, 3));
    Canvas canvas(surface.dc(), {0, 0}, {4, 4});
    Picture().draw(canvas, {0, 0}, {4, 4});
    FakeSkinFiles files;
    files.archive[L"Frame.bmp"] = bmp_of(frame_pixels());
    Picture p(kSkin, L"Frame", false);
    p.draw(canvas, {0, 0}, {0, 4});
    p.draw(canvas, {0, 0}, {4, -1});
    Picture missing(kSkin, L"Missing", false);
    missing.draw(canvas, {0, 0}, {4, 4});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(surface.at(x, y), device::rgb(1, 2, 3));
    }
}

// Opacity 0 keeps the background exactly and 255 shows the picture exactly, in every channel.
TEST(AlphaBlend, EndsAreExact) {
    struct Case {
        device::Pixel s, d, expected;
    };
    // The opacity sits in the top byte of the source, whose colour is not premultiplied:
    // 0x00FFFFFF leaves the destination as it is instead of adding white. The last row fixes the
    // rounding in between: at opacity 128 red becomes 0x80 and blue 0x7E, one below the exact 127,
    // so changed arithmetic shows here even if both ends stay exact.
    const Case cases[] = {
        {0x00FFFFFF, 0xFF123456, 0xFF123456},
        {0xFFABCDEF, 0xFF123456, 0xFFABCDEF},
        {0xFF000000, 0xFFFFFFFF, 0xFF000000},
        {0x80FF0000, 0xFF0000FF, 0xFF80007E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skinner::blend_pixel(c.s, c.d), c.expected) << std::hex << c.s;
}

TEST(AlphaBlend, GlowBlendsByColumn) {
    FakeSkinFiles files;
    add_glow(files);
    GdiSurface surface(4, 1, device::rgb(0, 0, 255));
    Canvas canvas(surface.dc(), {0, 0}, {4, 1});
    Picture glow(kSkin, L"Glow", false);
    // Only the first row of the glow is used, and with the border's far corner at the end too
    // there are no fixed right or bottom parts.
    glow.set_end({4, 1});
    glow.set_border_max({4, 1});
    glow.draw(canvas, {0, 0}, {4, 1});
    EXPECT_EQ(surface.at(0, 0), device::rgb(0, 0, 255)) << "opacity 0";
    EXPECT_EQ(surface.at(3, 0), device::colour_from_pixel(0xFF2000)) << "opacity 255";
    EXPECT_EQ(surface.pixels().at(2, 0) >> 24, 0u) << "no alpha left in the canvas";
    // Column 1 has opacity 85. In red and in blue the background and the glow stand at opposite
    // ends, 0 and 255, so a value strictly between them shows that the two were mixed.
    const device::Colour middle = surface.at(1, 0);
    EXPECT_GT(middle & 0xFF, 0u);
    EXPECT_LT(middle & 0xFF, 0xFFu);
}

}  // namespace

namespace {

// A bitmap that is already selected into another DC cannot be drawn from: the program's fatal path.
TEST(HDCSelector, ABitmapInUseIsFatal) {
    // The report arrives as string views, so the exception carries copies that remain valid after
    // the reporter has returned.
    struct Fatal {
        std::wstring place;
        std::wstring message;
    };
    GdiSurface holder(2, 2);
    {
        // Throwing turns the fatal report into something the test can catch, and it leaves the
        // selector's constructor unfinished, so no destructor runs for it. The reporter is limited
        // to this block.
        const skinner::ScopedFatalReporter reporter([](std::wstring_view place, std::wstring_view message) {
            throw Fatal{std::wstring(place), std::wstring(message)};
        });
        try {
            // The surface's bitmap is already selected into its own DC, and GDI allows a bitmap in
            // only one DC at a time, so this selection has to fail.
            skinner::HDCSelector selector(holder.dc(), holder.bitmap());
            ADD_FAILURE() << "no fatal report";
        } catch (const Fatal& fatal) {
            EXPECT_EQ(fatal.place, L"HDCSelector::HDCSelector");
            EXPECT_EQ(fatal.message, L"Failed to select bitmap into context");
        }
    }
    // An empty bitmap handle is a valid argument and no fatal case: the selector simply has no DC.
    // It is built after the throwing reporter is gone.
    skinner::HDCSelector none(holder.dc(), {});
    EXPECT_FALSE(none.dc()) << "no bitmap, no DC";
}

}  // namespace
