/*
 * Drives the paint cycle of real windows and checks which rectangles become invalid, who gets
 * WM_PAINT and when, and what ends up on screen. A test makes windows through the fixture, usually
 * drains the paints their creation queued, then invalidates, peeks and dispatches by hand so that
 * each step can be checked alone. Two tests go on to a Screen over a memory backend, where painted
 * surfaces count only after compose(). The last test needs no window and checks how points and
 * sizes are packed.
 */
#include "device/window/paint.h"

#include <gtest/gtest.h>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "tests/device/window/window_fixture.h"

namespace device::testing {
namespace {

class PaintTest : public WindowFixture {};

TEST_F(PaintTest, InvalidBoxIsOnePaintThatBeginPaintHandsOutAndValidates) {
    const WindowId w = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    // A window created visible already has a paint pending; dispatching it first leaves an empty
    // update region, so the box below comes from these three calls alone.
    drain();
    invalidate_rect(w, Rect{10, 10, 20, 20}, false);
    invalidate_rect(w, Rect{50, 40, 60, 45}, false);
    invalidate_rect(w, Rect{90, 90, 200, 200}, false);  // clipped to the window
    // One bounding box is kept, not a list: left and top come from the first rectangle, right and
    // bottom from the third after 200 is cut to 100, and the second already lies inside.
    EXPECT_EQ(get_update_rect(w), (Rect{10, 10, 100, 100}));
    Message m;
    ASSERT_TRUE(peek_message(m, kNoWindow, 0, 0, PeekMode::Remove));
    EXPECT_EQ(m.message, WM_PAINT);
    // Taking WM_PAINT off the queue did not validate anything: the whole box is still there for
    // begin_paint to hand out.
    const PaintInfo info = begin_paint(w);
    EXPECT_EQ(info.paint, (Rect{10, 10, 100, 100}));
    EXPECT_FALSE(info.erase);
    ASSERT_TRUE(info.surface);
    // The surface covers the whole window, not just the box to be painted.
    EXPECT_EQ(info.surface->size(), (Size{100, 100}));
    end_paint(w, info);
    EXPECT_FALSE(peek_message(m, kNoWindow, 0, 0, PeekMode::Remove));
}

TEST_F(PaintTest, HiddenWindowsKeepTheirRegionButGetNoPaintAndShowingInvalidatesAll) {
    // The default style lacks WS_VISIBLE, so the window starts hidden.
    const WindowId w = make_top({0, 0, 40, 30});
    invalidate_rect(w, Rect{0, 0, 5, 5}, false);
    Message m;
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Keep));
    show_window(w, ShowCommand::Show);
    EXPECT_EQ(get_update_rect(w), (Rect{0, 0, 40, 30}));
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Keep));
    // Empties the log so that the count below holds only the erase message sent from within
    // begin_paint.
    m_seen.clear();
    const PaintInfo info = begin_paint(w);  // an erase was asked for by the show
    EXPECT_EQ(seen({WM_ERASEBKGND}).size(), 1u);
    EXPECT_TRUE(info.erase);  // answered 0 by the default procedure: not erased
    end_paint(w, info);
}

TEST_F(PaintTest, UnpaintedWindowIsValidatedByTheDefaultProcedure) {
    const WindowId w = make_top({0, 0, 40, 30}, WS_POPUP | WS_VISIBLE);
    Message m;
    // No drain before this: the paint pending since creation is the one under test. The window has
    // no handler, so dispatching reaches default_window_proc, which must validate or the same
    // paint would come back.
    ASSERT_TRUE(peek_message(m, w, WM_PAINT, WM_PAINT, PeekMode::Remove));
    dispatch_message(m);
    EXPECT_FALSE(peek_message(m, w, WM_PAINT, WM_PAINT, PeekMode::Remove));
}

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndUpdateWindowPaintsAtOnce) {
    const WindowId top = make_top({0, 0, 40, 30}, WS_POPUP | WS_VISIBLE);
    const WindowId child = make_child(top, {5, 5, 15, 15});
    Message m;
    // Both windows are waiting to paint, so this shows the order. The parent has to be dispatched
    // before the next peek, as its region stays invalid until then.
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Remove));
    EXPECT_EQ(m.window, top);
    dispatch_message(m);
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Remove));
    EXPECT_EQ(m.window, child);
    dispatch_message(m);
    m_seen.clear();
    invalidate_rect(child, std::nullopt, false);
    // Nothing is peeked or dispatched here, so the one logged WM_PAINT must have been sent
    // straight to the procedure, and the last peek shows that no second one is left over.
    update_window(child);
    EXPECT_EQ(seen({WM_PAINT}).size(), 1u);
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Keep));
}

// What windows paint reaches the device screen: children land in their top-level window's surface, and
// the compositor stacks the top-level windows in Z order.
TEST_F(PaintTest, ComposedScreenShowsWindowsInZOrder) {
    auto backend = std::make_unique<MemoryScreenBackend>(Size{240, 320});
    // Taken before the move, because the test still has to read pixels after handing the backend
    // to the screen.
    MemoryScreenBackend& shown = *backend;
    Screen screen(std::move(backend));
    // Makes a handler that fills the invalid box with one colour. Returning nullopt leaves other
    // messages to the default procedure, while the 0 for WM_PAINT keeps the default from painting
    // as well.
    auto painter = [](uint32_t colour) {
        return [colour](WindowId w, uint32_t msg, WParam, LParam) -> std::optional<LResult> {
            if (msg != WM_PAINT) {
                return std::nullopt;
            }
            PaintInfo info = begin_paint(w);
            // The box is in the window's own coordinates but the surface belongs to the top-level
            // window, so it is shifted by the origin: the child at {10, 10} fills {10, 10, 20,
            // 20}, not {0, 0, 10, 10}.
            info.surface->fill(info.paint.offset(info.origin.x, info.origin.y), colour);
            end_paint(w, info);
            return 0;
        };
    };
    const WindowId back = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, {}, painter(0x0000FF));
    make_child(back, {10, 10, 20, 20}, painter(0x00FF00));
    make_top({50, 50, 150, 150}, WS_POPUP | WS_VISIBLE, {}, painter(0xFF0000));
    drain();
    screen.compose();
    EXPECT_EQ(shown.present_count(), 1);
    // The points pick one case each: (5, 5) is in the back window alone, (15, 15) in its child,
    // (60, 60) where both top-level windows overlap, and (200, 200) in no window.
    EXPECT_EQ(shown.pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(shown.pixel(15, 15), 0x00FF00u);
    EXPECT_EQ(shown.pixel(60, 60), 0xFF0000u);  // the later window is in front
    EXPECT_EQ(shown.pixel(200, 200), 0u);
    screen.compose();
    EXPECT_EQ(shown.present_count(), 1);  // nothing changed, nothing presented
    // No paint is dispatched from here on, so the later frames are stacked anew from what the
    // windows have already drawn.
    set_foreground_window(back);
    screen.compose();
    EXPECT_EQ(shown.present_count(), 2);
    EXPECT_EQ(shown.pixel(60, 60), 0x0000FFu);
    show_window(back, ShowCommand::Hide);
    screen.compose();
    EXPECT_EQ(shown.pixel(5, 5), 0u);           // uncovered: the background
    EXPECT_EQ(shown.pixel(60, 60), 0xFF0000u);  // and the window that was below
    // The screen size outlives the test and TearDown does not reset it, so it is put back here for
    // the tests that follow.
    set_screen_size({480, 640});
}

// A parent that repaints over a child (a form over its native edit): the child paints again inside the
// parent's paint cycle, only where it was drawn over, so the next composed frame shows the child.
TEST_F(PaintTest, AParentsPaintOverAChildPaintsTheChildAgainBeforeTheScreenShowsIt) {
    auto backend = std::make_unique<MemoryScreenBackend>(Size{240, 320});
    MemoryScreenBackend& shown = *backend;
    Screen screen(std::move(backend));
    // The boxes that child windows were asked to paint, in order; the parent's own paints are left
    // out.
    std::vector<Rect> child_paints;
    const auto painter = [&child_paints](uint32_t colour, bool is_child) {
        return [&child_paints, colour, is_child](WindowId w, uint32_t msg, WParam,
                                                 LParam) -> std::optional<LResult> {
            if (msg != WM_PAINT) {
                return std::nullopt;
            }
            PaintInfo info = begin_paint(w);
            info.surface->fill(info.paint.offset(info.origin.x, info.origin.y), colour);
            if (is_child) {
                child_paints.push_back(info.paint);
            }
            end_paint(w, info);
            return 0;
        };
    };
    const WindowId top = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, {}, painter(0x0000FF, false));
    const WindowId child = make_child(top, {10, 10, 50, 30}, painter(0x00FF00, true));
    const WindowId hidden = make_child(top, {60, 60, 80, 80}, painter(0xFF0000, true));
    show_window(hidden, ShowCommand::Hide);
    drain();
    child_paints.clear();
    // A hidden window may hold a region of its own, so the later check compares with this value
    // instead of expecting an empty one.
    const Rect hidden_before = get_update_rect(hidden);
    // Meets the child at {10, 10, 20, 20} in the parent's coordinates, which is {0, 0, 10, 10} in
    // the child's.
    invalidate_rect(top, Rect{0, 0, 20, 20}, false);
    Message m;
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_PAINT, WM_PAINT, PeekMode::Remove));
    ASSERT_EQ(m.window, top);
    // A single dispatch instead of drain(): a child paint logged after it can only have happened
    // inside the parent's.
    dispatch_message(m);
    // Painted at once, in its own coordinates, only the part the parent covered.
    ASSERT_EQ(child_paints.size(), 1u);
    EXPECT_EQ(child_paints[0], (Rect{0, 0, 10, 10}));
    EXPECT_TRUE(get_update_rect(child).is_empty());
    screen.compose();
    EXPECT_EQ(shown.pixel(15, 15), 0x00FF00u);
    EXPECT_EQ(shown.pixel(5, 5), 0x0000FFu);
    // A parent's paint beside a child, or over a hidden one, leaves them alone.
    invalidate_rect(top, Rect{60, 0, 100, 100}, false);
    // The box starts at x = 60, right of the visible child that ends at 50, and covers all of the
    // hidden one. Draining would also deliver a child paint that was merely queued, so the
    // unchanged count rules that out too.
    drain();
    EXPECT_EQ(child_paints.size(), 1u);
    EXPECT_EQ(get_update_rect(hidden), hidden_before);
    set_screen_size({480, 640});
}

TEST(Messages, PointsArePackedAsSignedWords) {
    // Covers both ends of the signed 16-bit range; the negative points come back wrong if a word
    // is widened without its sign.
    for (Point p : {Point{0, 0}, Point{-1, -1}, Point{-32768, 32767}, Point{479, 639}, Point{-8, 120}}) {
        EXPECT_EQ(point_from_lparam(point_to_lparam(p)), p);
    }
    // x goes in the low word as 0xFFFF and y in the high word; the sign of x must not spill over
    // into y.
    EXPECT_EQ(point_to_lparam({-1, 2}), static_cast<LParam>(0x0002FFFF));
    EXPECT_EQ(make_lparam(480, 536), static_cast<LParam>((536 << 16) | 480));
    EXPECT_EQ(WM_USER + 5, 0x405u);
    EXPECT_EQ(WM_CAPTURECHANGED, 0x215u);
}

}  // namespace
}  // namespace device::testing
