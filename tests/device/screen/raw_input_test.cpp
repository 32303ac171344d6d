// The input rules above the backend seam: what the raw input of any backend does.
#include "device/screen/raw_input.h"

#include <gtest/gtest.h>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/shell/shell.h"
#include "device/window/virtual_keys.h"
#include "tests/device/window/window_fixture.h"

namespace {

using namespace device;
using device::testing::Seen;
using Backend = MemoryScreenBackend;

class RawInputTest : public device::testing::WindowFixture {
  protected:
    // A visible, active top-level window that logs what it receives and keeps itself on WM_CLOSE.
    WindowId make_active() {
        const WindowId w = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE, {},
                                    [](WindowId, uint32_t m, WParam, LParam) -> std::optional<LResult> {
                                        if (m == WM_CLOSE) {
                                            return 0;
                                        }
                                        return std::nullopt;
                                    });
        drain();
        m_seen.clear();
        return w;
    }

    // As a message loop does: key downs with text give their WM_CHAR.
    static void pump() {
        Message m;
        for (int i = 0; i < 1000 && peek_message(m, kNoWindow, 0, 0, PeekMode::Remove); ++i) {
            translate_message(m);
            dispatch_message(m);
        }
    }
};

TEST_F(RawInputTest, TheCloseRequestAsksTheActiveWindow) {
    const WindowId w = make_active();
    ASSERT_EQ(get_foreground_window(), w);
    Backend::request_close();
    drain();
    EXPECT_EQ(seen({WM_CLOSE}), (std::vector<Seen>{{w, WM_CLOSE, 0, 0}}));
}

TEST_F(RawInputTest, TheCloseRequestWithNoActiveWindowDoesNothing) {
    ASSERT_FALSE(get_foreground_window());
    Backend::request_close();
    drain();
    EXPECT_TRUE(m_seen.empty());
}

// A press of the secondary button is a tap-and-hold at once; a primary press lifted early is none. As in a
// form window, the window takes the press and then asks the recogniser, with the lift already queued.
TEST_F(RawInputTest, OnlyTheSecondaryButtonIsATapAndHoldAtOnce) {
    const WindowId w = make_active();
    for (const PenButton button : {PenButton::Secondary, PenButton::Primary}) {
        deliver_raw_input(RawPen{PenAction::Down, {30, 40}, button});
        drain();
        deliver_raw_input(RawPen{PenAction::Up, {30, 40}, button});
        EXPECT_EQ(recognize_gesture(w, {30, 40}), button == PenButton::Secondary ? kGestureContextMenu : 0);
        drain();
    }
    EXPECT_EQ(seen({WM_LBUTTONDOWN}).size(), 2u) << "both presses reach the window";
    EXPECT_EQ(seen({WM_LBUTTONUP}).size(), 1u) << "the hold swallows its lift";
}

TEST_F(RawInputTest, AKeyGivesItsTextAsCharacters) {
    const WindowId w = make_active();
    deliver_raw_input(RawKey{KeyAction::Down, 'A', U"a\u00E9"});
    deliver_raw_input(RawKey{KeyAction::Up, 'A', {}});
    pump();
    const LParam up = static_cast<LParam>(1u | (1u << 30) | (1u << 31));
    EXPECT_EQ(
        seen({WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
        (std::vector<Seen>{
            {w, WM_KEYDOWN, 'A', 1}, {w, WM_CHAR, 'a', 1}, {w, WM_CHAR, 0xE9, 1}, {w, WM_KEYUP, 'A', up}}));
}

TEST_F(RawInputTest, AKeyTheDeviceHasNotGivesOnlyItsText) {
    const WindowId w = make_active();
    deliver_raw_input(RawKey{KeyAction::Down, 0, U"\u044F"});
    deliver_raw_input(RawKey{KeyAction::Up, 0, {}});
    deliver_raw_input(RawKey{KeyAction::Down, 0, {}});  // a dead key: nothing
    pump();
    EXPECT_EQ(seen({WM_KEYDOWN, WM_KEYUP, WM_CHAR}), (std::vector<Seen>{{w, WM_CHAR, 0x44F, 1}}));
}

TEST_F(RawInputTest, WheelNotchesReachTheWindowUnderThePoint) {
    const WindowId w = make_active();
    Backend::wheel({30, 40}, 1);
    Backend::wheel({30, 40}, -2);
    Backend::wheel({300, 40}, 1);  // over no window
    pump();
    const auto delta = [](int notches) {
        return static_cast<WParam>(static_cast<uint16_t>(static_cast<int16_t>(notches * WHEEL_DELTA))) << 16;
    };
    EXPECT_EQ(seen({WM_MOUSEWHEEL}),
              (std::vector<Seen>{{w, WM_MOUSEWHEEL, delta(1), point_to_lparam({30, 40})},
                                 {w, WM_MOUSEWHEEL, delta(-2), point_to_lparam({30, 40})}}));
}

}  // namespace
