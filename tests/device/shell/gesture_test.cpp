// The limits of tap-and-hold: held for exactly the hold time is a hold, a millisecond less is not; a pen
// that wanders exactly the tolerance still holds, one pixel more is a drag.
#include <gtest/gtest.h>

#include <thread>

#include "device/shell/shell.h"
#include "device/window/input.h"
#include "tests/device/window/window_fixture.h"

namespace {

using namespace device;

class GestureTest : public device::testing::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_screen = get_screen_size();
        set_screen_size({240, 320});  // scale 1: the pen may wander 3 pixels
        m_window = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
        drain();
        deliver_pen(PenAction::Down, kPress);
        drain();  // the window has taken the press and now asks the recogniser
        m_seen.clear();
    }
    void TearDown() override {
        set_screen_size(m_screen);
        WindowFixture::TearDown();
    }

    // Answers once the window's thread has handled a sent message: it is inside the recogniser, which
    // alone retrieves messages now.
    void wait_until_looked_at() { send_message(m_window, WM_USER, 0, 0); }

    static constexpr Point kPress{30, 40};
    Size m_screen;
    WindowId m_window;
};

TEST_F(GestureTest, HeldForExactlyTheHoldTimeIsAHold) {
    std::thread pen([this] {
        wait_until_looked_at();
        Clock::advance(kGestureHoldMs);
        wait_until_looked_at();  // past the recogniser's look at the clock
        wait_until_looked_at();  // and so inside its wait for the lift
        deliver_pen(PenAction::Up, kPress);
    });
    EXPECT_EQ(recognize_gesture(m_window, kPress), kGestureContextMenu);
    pen.join();
    drain();
    EXPECT_TRUE(seen({WM_LBUTTONUP}).empty()) << "the hold swallows its lift";
}

TEST_F(GestureTest, LiftedAMillisecondBeforeTheHoldTimeIsNoHold) {
    std::thread pen([this] {
        wait_until_looked_at();
        Clock::advance(kGestureHoldMs - 1);
        wait_until_looked_at();
        deliver_pen(PenAction::Up, kPress);
    });
    EXPECT_EQ(recognize_gesture(m_window, kPress), 0);
    pen.join();
    drain();
    EXPECT_EQ(seen({WM_LBUTTONUP}).size(), 1u) << "the lift stays for the window";
}

// A move within the tolerance is swallowed and the wait goes on; one beyond it ends the wait as a drag
// and stays queued for the window.
TEST_F(GestureTest, TheToleranceEndsAtThreePixelsAtScaleOne) {
    const struct {
        Point move;
        bool still_holding;
    } cases[] = {
        {{kPress.x + 3, kPress.y - 3}, true},
        {{kPress.x + 4, kPress.y}, false},
        {{kPress.x, kPress.y - 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.move.x << "," << c.move.y);
        deliver_pen(PenAction::Move, c.move);
        deliver_pen(PenAction::Up, c.move);
        EXPECT_EQ(recognize_gesture(m_window, kPress), 0);
        drain();
        EXPECT_EQ(seen({WM_MOUSEMOVE}).empty(), c.still_holding);
        EXPECT_EQ(seen({WM_LBUTTONUP}).size(), 1u);
        m_seen.clear();
        deliver_pen(PenAction::Down, kPress);
        drain();
        m_seen.clear();
    }
}

}  // namespace
