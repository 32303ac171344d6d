// The canvas with its clip stack, cursors by skin name, and the point helpers.
#include "skinner/draw/canvas.h"

#include <gtest/gtest.h>

#include "device/gdi/gdi.h"
#include "skinner/draw/cursor.h"
#include "skinner/draw/point.h"
#include "tests/device/gdi/gdi_surface.h"

namespace {

using device::Rect;
using skinner::Canvas;
using skinner::Point;
using testing_support::GdiSurface;

// Clip entries are cut against the one below them when pushed, so a pushed box can only narrow the
// drawing area, and popping brings back the earlier box in the device context too.
TEST(Canvas, ClipStack) {
    GdiSurface surface(40, 40);
    Canvas canvas(surface.dc(), {5, 5}, {30, 30});
    EXPECT_EQ(canvas.clip(), (Rect{5, 5, 35, 35}));
    EXPECT_EQ(device::get_clip_box(surface.dc()), (Rect{5, 5, 35, 35})) << "the box is applied at once";
    canvas.push_clip({20, 0}, {30, 10});  // partly outside: cut to the current clip
    EXPECT_EQ(canvas.clip(), (Rect{20, 5, 35, 10}));
    // The overlap of this box with {20, 5, 35, 10} has left 20 and top 30 but right 5 and bottom
    // 10. Right and bottom are raised to left and top, which gives an empty rectangle instead of
    // an inverted one.
    canvas.push_clip({0, 30}, {5, 5});  // wholly outside: empty
    EXPECT_EQ(canvas.clip(), (Rect{20, 30, 20, 30}));
    canvas.fill_rect({0, 0}, {40, 40}, device::rgb(255, 0, 0));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(surface.at(x, y), 0u) << "an empty clip draws nothing";
    }
    canvas.pop_clip();
    EXPECT_EQ(device::get_clip_box(surface.dc()), (Rect{20, 5, 35, 10})) << "popping restores the clip";
    canvas.fill_rect({0, 0}, {40, 40}, device::rgb(255, 0, 0));
    EXPECT_EQ(surface.at(20, 5), device::rgb(255, 0, 0));
    EXPECT_EQ(surface.at(19, 5), 0u);
    canvas.pop_clip();
    // Two clips were pushed and this is the third pop, so it must leave the stack alone: the depth
    // stays 1 and the canvas keeps its own box.
    canvas.pop_clip();  // the whole-box entry stays
    EXPECT_EQ(canvas.clip(), (Rect{5, 5, 35, 35}));
    EXPECT_EQ(canvas.impl().clip_depth(), 1u);
}

TEST(Canvas, LinesLeaveOutTheirEndPoint) {
    GdiSurface surface(10, 10);
    Canvas canvas(surface.dc(), {0, 0}, {10, 10});
    // The line covers y = 2 to 5; y = 6 is its end point and keeps the background.
    canvas.draw_line({2, 2}, {2, 6}, device::rgb(0, 255, 0));
    for (int y = 2; y < 6; ++y)
        EXPECT_EQ(surface.at(2, y), device::rgb(0, 255, 0)) << y;
    EXPECT_EQ(surface.at(2, 6), 0u);
    // The second argument is a size, not a corner: the fill covers x 4 to 5 and y 4 to 6.
    canvas.fill_rect({4, 4}, {2, 3}, device::rgb(1, 2, 3));
    EXPECT_EQ(surface.at(5, 6), device::rgb(1, 2, 3));
    EXPECT_EQ(surface.at(6, 6), 0u);
    EXPECT_EQ(surface.at(5, 7), 0u);
}

TEST(Cursor, NamesAreExactAndCaseSensitive) {
    struct Case {
        const wchar_t* name;
        bool known;
        device::CursorShape shape;
    };
    const Case cases[] = {
        {L"ARROW", true, device::CursorShape::Arrow},
        {L"HAND", true, device::CursorShape::Hand},
        {L"IBEAM", true, device::CursorShape::IBeam},
        {L"SIZENESW", true, device::CursorShape::SizeNESW},
        {L"SIZENS", true, device::CursorShape::SizeNS},
        {L"SIZENWSE", true, device::CursorShape::SizeNWSE},
        {L"SIZEWE", true, device::CursorShape::SizeWE},
        {L"WAIT", true, device::CursorShape::Wait},
        {L"SIZEALL", true, device::CursorShape::SizeAll},
        {L"NO", true, device::CursorShape::No},
        {L"HELP", true, device::CursorShape::Help},
        {L"APPSTARTING", true, device::CursorShape::AppStarting},
        {L"hand", false, device::CursorShape::Arrow},
        {L"HAND ", false, device::CursorShape::Arrow},
        {L"", false, device::CursorShape::Arrow},
    };
    for (const Case& c : cases) {
        skinner::Cursor cursor;
        // A valid name goes in first, so a rejected one has to clear the stored shape rather than
        // leave Wait behind.
        cursor.from_text(L"WAIT");
        EXPECT_EQ(cursor.from_text(c.name), c.known) << c.name;
        EXPECT_EQ(cursor.shape().has_value(), c.known) << c.name;
        // Help is put up beforehand so that the Arrow expected after a rejected name has to come
        // from apply().
        device::set_cursor(device::CursorShape::Help);
        cursor.apply();
        EXPECT_EQ(device::current_cursor(), c.shape) << c.name;
    }
}

// The negative values tell truncation from flooring: -3 * 1.5 is -4.5 and gives -4, where flooring
// would give -5.
TEST(PointHelpers, TruncateTowardZero) {
    EXPECT_EQ(skinner::scale_point({3, -3}, 1.5), (Point{4, -4}));
    EXPECT_EQ(skinner::scale_point({7, 9}, 2.0), (Point{14, 18}));
    EXPECT_EQ(skinner::divide_point({5, -5}, 2.0), (Point{2, -2}));
    EXPECT_EQ(skinner::divide_point({10, 3}, 3.0), (Point{3, 1}));
}

}  // namespace
