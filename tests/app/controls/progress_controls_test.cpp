// The meter with a second value in its four orientations, and the position bar's bookmark marks: what
// each paints where, in which order, and that no fraction paints outside the control.
#include "app/controls/control_progress_2scale.h"
#include "app/controls/control_progress_bookmarks.h"
#include "tests/app/support/app_skin.h"

namespace app_testing {
namespace {

using namespace skinner::testing;

// The colour along the bar's long axis at `at` pixels from the top or left, in a surface 8 pixels
// larger than the control each way (so paint outside the control shows).
class ProgressPaintTest : public AppControlsTest {
  protected:
    template <typename Bar>
    device::PixelBuffer paint_wide(Bar& bar) {
        const skinner::Point size = bar.get_size();
        return snapshot({size.x + 40, size.y + 40}, {0, 0}, {size.x + 40, size.y + 40},
                        [&](skinner::Canvas& c) {
                            bar.paint(c, {0, 0}, size);
                        });
    }
};

TEST_F(ProgressPaintTest, SecondValuePerOrientation) {
    struct Case {
        const wchar_t* id;
        double value, second;
        std::vector<std::pair<int, Cell>> along;  // pixel along the bar -> colour
    };
    const Case cases[] = {
        // From the left: "Progress2" on the first 30 %, "Progress" to 80 %, the background beyond.
        {L"meter3",
         0.8,
         0.3,
         {{2, kState1Cell},
          {11, kState1Cell},
          {12, kProgressCell},
          {31, kProgressCell},
          {33, kTrackCell},
          {40, kBarCell}}},
        {L"meter0", 0.8, 0.3, {{2, kState1Cell}, {20, kProgressCell}, {33, kTrackCell}, {40, kBarCell}}},
        // From the bottom: "Progress" to 30 %, "Progress2" from 30 % to 80 %, the background above.
        {L"meter2",
         0.8,
         0.3,
         {{2, kBarCell},
          {9, kTrackCell},
          {20, kState1Cell},
          {27, kState1Cell},
          {28, kProgressCell},
          {42, kProgressCell}}},
        {L"meter1", 0.8, 0.3, {{2, kBarCell}, {9, kTrackCell}, {20, kState1Cell}, {30, kProgressCell}}},
        // The second value above the value: no "Progress2" shows.
        {L"meter2",
         0.3,
         0.8,
         {{2, kBarCell}, {10, kBarCell}, {27, kBarCell}, {29, kTrackCell}, {40, kProgressCell}}},
    };
    for (const Case& c : cases) {
        ControlProgress2Scale bar(&m_form, c.id);
        bar.set_position(c.value);
        bar.set_second_value(c.second);
        const auto pixels = paint_wide(bar);
        const bool vertical = bar.get_orientation() == 0 || bar.get_orientation() == 2;
        for (const auto& [at, colour] : c.along) {
            EXPECT_EQ(colour_at(pixels, vertical ? 4 : at, vertical ? at : 4), cell(colour))
                << bar.get_id() << " at " << at;
        }
    }
}

TEST_F(ProgressPaintTest, SecondValueIsStoredAsGivenButDrawnInsideTheControl) {
    for (const wchar_t* id : {L"meter0", L"meter1", L"meter2", L"meter3"}) {
        ControlProgress2Scale bar(&m_form, id);
        bar.set_second_value(1.7);
        EXPECT_EQ(bar.get_second_value(), 1.7);
        auto pixels = paint_wide(bar);
        bar.set_second_value(-3.0);
        auto below = paint_wide(bar);
        const skinner::Point size = bar.get_size();
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                if (x >= size.x || y >= size.y) {
                    ASSERT_EQ(pixels.at(x, y) & 0xFFFFFF, 0xFFFFFFu) << bar.get_id() << " " << x << "," << y;
                    ASSERT_EQ(below.at(x, y) & 0xFFFFFF, 0xFFFFFFu) << bar.get_id() << " " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(ProgressPaintTest, MarksSitWhereTheThumbWouldStandUnderTheThumb) {
    ControlProgressBookmarks bar(&m_form, L"marks");
    BookmarkList list;
    list.marks = {Bookmark(L"Start", 0, -1), Bookmark(L"a", 500, -1), Bookmark(L"end", 1000, -1),
                  Bookmark(L"beyond", 2000, -1)};
    bar.set_position(1.0);
    // No list, or a length of 0: a plain bar.
    auto plain = paint_wide(bar);
    EXPECT_EQ(colour_at(plain, 21, 2), cell(kProgressCell));
    bar.set_bookmarks(&list, 0);
    EXPECT_EQ(colour_at(paint_wide(bar), 21, 2), cell(kProgressCell));

    bar.set_bookmarks(&list, 1000);
    const auto pixels = paint_wide(bar);
    // 500 of 1000: the thumb's box for 0.5 is [20, 24); the 2-pixel mark is centred on it, at its top.
    EXPECT_EQ(colour_at(pixels, 20, 2), cell(kProgressCell));
    EXPECT_EQ(colour_at(pixels, 21, 0), cell(kState1Cell));
    EXPECT_EQ(colour_at(pixels, 22, 3), cell(kState1Cell));
    EXPECT_EQ(colour_at(pixels, 23, 2), cell(kProgressCell));
    EXPECT_EQ(colour_at(pixels, 21, 5), cell(kProgressCell)) << "the mark keeps its own height";
    // The mark at 0 gets no picture; the one at the end lies under the thumb.
    EXPECT_EQ(colour_at(pixels, 1, 2), cell(kProgressCell));
    EXPECT_EQ(colour_at(pixels, 41, 2), cell(kTrackCell));
    // A mark beyond the length is drawn at the end, never outside.
    for (int x = 44; x < pixels.width(); ++x)
        for (int y = 0; y < pixels.height(); ++y)
            ASSERT_EQ(pixels.at(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    // With the thumb elsewhere, the end mark shows where the thumb stands at 1.0.
    bar.set_position(0.0);
    EXPECT_EQ(colour_at(paint_wide(bar), 41, 2), cell(kState1Cell));
}

}  // namespace
}  // namespace app_testing
