// The clock's texts and indicators, the lamp's blink phase on the manual clock, and the speed text and
// colours.
#include <cmath>
#include <limits>

#include "app/controls/control_clock.h"
#include "app/controls/control_flash.h"
#include "app/controls/control_speed.h"
#include "device/base/clock.h"
#include "tests/app/support/app_skin.h"

namespace app_testing {
namespace {

using skinner::testing::kCheckedCell;
using skinner::testing::kNormalCell;
using skinner::testing::snapshot;

// Up to an hour the text is minutes and seconds, from 3600 s on it is hours and minutes. So 61 s
// and 3661 s both read 01:01, and the two indicators are what tells them apart.
TEST(ClockFace, TextsAndIndicatorsForEverySpan) {
    struct Case {
        double seconds;
        const wchar_t* text;
        bool hours;
        bool minutes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut off, not rounded: 59.9 stays at 00:59, and 0.4 counts as zero, for which
    // neither indicator is lit. In the last row 596523 hours keep their last two digits, 23, and
    // with the 14 minutes give 23:14.
    const Case cases[] = {
        {0, L"00:00", false, false},
        {59.9, L"00:59", false, true},
        {61, L"01:01", false, true},
        {3599, L"59:59", false, true},
        {3600, L"01:00", true, false},
        {3661, L"01:01", true, false},
        {10 * 3600.0, L"10:00", true, false},
        {100 * 3600.0, L"00:00", true, false},  // only the hours' last two digits remain
        // A recorder that does not know its rate yet reports inf or NaN; nothing negative is a time.
        {inf, L"00:00", false, false},
        {-inf, L"00:00", false, false},
        {std::nan(""), L"00:00", false, false},
        {-5, L"00:00", false, false},
        {0.4, L"00:00", false, false},
        // Past the integer range: the largest value, 2147483647 s = 596523 h 14 min 7 s.
        {1e300, L"23:14", true, false},
    };
    for (const Case& c : cases) {
        const ClockFace face = clock_face(c.seconds);
        // The whole face is compared at once, so a wrong indicator fails the row even when the
        // text is right.
        EXPECT_EQ(face, (ClockFace{c.text, c.hours, c.minutes})) << c.seconds;
    }
}

using ClockTest = AppControlsTest;

// show_time hands over two times and the clock keeps both, so set_mode can change the text without
// a new call of show_time.
TEST_F(ClockTest, ShowsElapsedAtFirstAndSwitchesModeFromTheStoredSeconds) {
    ControlClock clock(&m_form, L"clock");
    EXPECT_TRUE(clock.shows_elapsed());
    clock.show_time(10, 50);
    EXPECT_EQ(clock.get_text(), L"00:10");
    EXPECT_TRUE(clock.minutes_shown());
    clock.set_mode(true);  // not the current state: nothing
    EXPECT_TRUE(clock.shows_elapsed());
    clock.set_mode(false);  // the "ClockMode" command passes the current state
    EXPECT_FALSE(clock.shows_elapsed());
    EXPECT_EQ(clock.get_text(), L"00:50");
    clock.show_time(10, 7200);
    EXPECT_EQ(clock.get_text(), L"02:00");
    EXPECT_TRUE(clock.hours_shown());
    EXPECT_FALSE(clock.minutes_shown());
    // The 10 s of the last show_time are still held and come back at once; the hours indicator,
    // lit for the 7200 s, has to go out with them.
    clock.set_mode(true);
    EXPECT_EQ(clock.get_text(), L"00:10");
    EXPECT_FALSE(clock.hours_shown());
}

// With the manual clock the lamp's phase moves just when a test calls advance. The clock is
// switched through static calls, so TearDown must put the real one back or later tests would run
// on a stopped clock.
class FlashTest : public AppControlsTest {
  protected:
    void SetUp() override { device::Clock::use_manual(5000); }
    void TearDown() override { device::Clock::use_real(); }
};

TEST_F(FlashTest, BlinksInHalfSecondsFromConstructionOnlyWhileFlashing) {
    ControlFlash lamp(&m_form, L"lamp");
    struct Step {
        int at_ms;  // since construction
        bool flashing;
        bool on;
    };
    // The lamp is on in the odd half seconds since construction: 499 / 500 = 0 is off, 500 / 500 =
    // 1 is on, 1500 / 500 = 3 is on. At 2600 ms the count is 5, hence on, though flashing was just
    // switched on again.
    const Step steps[] = {
        {0, true, false},    {499, true, false}, {500, true, true},    {999, true, true},
        {1000, true, false}, {1500, true, true}, {1700, false, false}, {2200, false, false},
        {2600, true, true},  // the phase counts from construction, not from the switch
        {3000, true, false},
    };
    int now = 0;
    for (const Step& s : steps) {
        // The rows hold times since construction while advance takes a difference, so the rows
        // must be in rising order.
        device::Clock::advance(s.at_ms - now);
        now = s.at_ms;
        // Flashing is set again on every row, also when it is unchanged; that must not restart the
        // phase.
        lamp.set_flashing(s.flashing);
        EXPECT_EQ(lamp.shows_on(), s.on) << s.at_ms;
        EXPECT_EQ(skinner::testing::colour_at(snapshot(lamp), 4, 4), cell(s.on ? kCheckedCell : kNormalCell))
            << s.at_ms;
    }
}

TEST_F(FlashTest, ASkinWithoutTheOnPictureBlinksBetweenOffAndNothing) {
    ControlFlash lamp(&m_form, L"lampNoOn");
    lamp.set_flashing(true);
    EXPECT_EQ(skinner::testing::colour_at(snapshot(lamp), 4, 4), cell(kNormalCell));
    // Half a second on, the lamp would show its on picture; without one the white ground is left.
    device::Clock::advance(500);
    EXPECT_EQ(skinner::testing::colour_at(snapshot(lamp), 4, 4), 0xFFFFFFu);
}

TEST(SpeedText, RoundsToOneDecimalHalvesUpward) {
    // 0.75 and 1.25 are exact in binary, so they are true halves. 1.25 tells rounding up from
    // rounding to even, which would give x1.2.
    const std::pair<double, const wchar_t*> cases[] = {
        {1.0, L"x1.0"}, {0.75, L"x0.8"}, {1.25, L"x1.3"}, {2.0, L"x2.0"}, {0.5, L"x0.5"},
        {1.5, L"x1.5"}, {0.94, L"x0.9"}, {1.96, L"x2.0"}, {0.0, L"x0.0"},
    };
    for (const auto& [speed, text] : cases) {
        EXPECT_EQ(speed_text(speed), text) << speed;
    }
    EXPECT_EQ(speed_text(std::nan("")), L"x?");
}

using SpeedTest = AppControlsTest;

TEST_F(SpeedTest, BlankUntilSetThenNormalColourOnlyAtExactlyOne) {
    ControlSpeed speed(&m_form, L"speed");
    EXPECT_EQ(speed.get_text(), L"");
    const auto blank = snapshot(speed);
    // Without a text nothing may be painted. The mask drops the top byte, so just the colour is
    // compared with white.
    for (int x = 0; x < blank.width(); ++x)
        for (int y = 0; y < blank.height(); ++y)
            ASSERT_EQ(blank.at(x, y) & 0xFFFFFF, 0xFFFFFFu);
    speed.set_speed(1.0);
    EXPECT_EQ(speed.get_text(), L"x1.0");
    EXPECT_EQ(speed.get_current_colour(), (skinner::SkinColor{0, 0, 255}));
    speed.set_speed(1.5);
    EXPECT_EQ(speed.get_text(), L"x1.5");
    EXPECT_EQ(speed.get_current_colour(), (skinner::SkinColor{255, 0, 0}));
    // The text is drawn centred in the highlighted colour.
    const auto shown = snapshot(speed);
    bool red = false;
    // One pixel of pure red is enough, so the check does not depend on the shape or place of the
    // glyphs.
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            red = red || skinner::testing::colour_at(shown, x, y) == device::rgb(255, 0, 0);
    EXPECT_TRUE(red);
}

}  // namespace
}  // namespace app_testing
