/*
 * Checks the clock, point and clamp helpers against known numbers. The elapsed-time checks put
 * device::Clock under manual control, so time moves only through advance and the expected seconds
 * are exact. That clock is shared state, which the fixture puts back after each of its tests.
 */
#include "foundation/tick_clock.h"

#include <gtest/gtest.h>

#include "device/base/clock.h"
#include "foundation/clamp.h"
#include "foundation/point_helpers.h"

namespace {

class TickClockTest : public ::testing::Test {
  protected:
    void TearDown() override {
        device::Clock::set_tick_offset(0);
        device::Clock::use_real();
    }
};

TEST_F(TickClockTest, ElapsedStaysRightAcrossTheTickCountWrap) {
    device::Clock::use_manual(5000);
    // Put the 32-bit tick count 300 ms before its turn-over.
    device::Clock::set_tick_offset(0xFFFFFFFFu - 5000u - 299u);
    // The tick count now stands at 2^32 - 300, so the 1250 ms step carries it past zero to 950.
    // The clock must still report 1.25 s. restart gives the manual time in milliseconds, 5000 +
    // 1250.
    TickClock clock;
    const uint32_t tick_before = device::Clock::tick_count();
    device::Clock::advance(1250);
    EXPECT_LT(device::Clock::tick_count(), tick_before);  // the tick count did wrap
    EXPECT_DOUBLE_EQ(clock.elapsed(), 1.25);
    EXPECT_DOUBLE_EQ(clock.restart(), 6250.0);
    device::Clock::advance(3);
    EXPECT_DOUBLE_EQ(clock.elapsed(), 0.003);
}

TEST_F(TickClockTest, LongSpansAndTheProcessClock) {
    device::Clock::use_manual(1000);
    TickClock clock;
    device::Clock::advance(60ull * 86400 * 1000);  // 60 days: longer than a 32-bit tick span
    EXPECT_DOUBLE_EQ(clock.elapsed(), 60.0 * 86400);
    device::Clock::use_real();
    const double a = seconds_since_start();
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 600.0);
    EXPECT_GE(seconds_since_start(), a);
}

struct P {
    int x;
    int y;
};

TEST(PointHelpers, ComponentWiseAndAsText) {
    const P a{3, -7};
    const P b{-1, 12};
    EXPECT_EQ(point_max(a, b).x, 3);
    EXPECT_EQ(point_max(a, b).y, 12);
    EXPECT_EQ(point_min(a, b).x, -1);
    EXPECT_EQ(point_min(a, b).y, -7);
    std::string text = "at ";
    EXPECT_TRUE(point_to_text(text, a));
    EXPECT_EQ(text, "at 3 -7");
}

TEST(Clamp, LowHighOrTheValue) {
    // Columns are value, low, high and result. In the last row low lies above high, and the high
    // bound wins.
    const double table[][4] = {{-1, 0, 1, 0}, {2, 0, 1, 1}, {0.5, 0, 1, 0.5}, {5, 1, 0, 0}};
    for (const auto& row : table) {
        EXPECT_EQ(liba::clamp(row[0], row[1], row[2]), row[3]) << row[0];
    }
}

}  // namespace
