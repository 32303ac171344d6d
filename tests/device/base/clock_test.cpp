/*
 * Drives the shared clock by hand. The fixture starts it at 1000 ms and afterwards clears the tick
 * offset and returns to real time, so nothing leaks into later tests and no test has to wait.
 */
#include "device/base/clock.h"

#include <gtest/gtest.h>

namespace {

class ManualClock : public ::testing::Test {
  protected:
    void SetUp() override { device::Clock::use_manual(1000); }
    void TearDown() override {
        device::Clock::set_tick_offset(0);
        device::Clock::use_real();
    }
};

TEST_F(ManualClock, StandsStillUntilAdvancedAndTellsListeners) {
    int heard = 0;
    const int id = device::Clock::add_advance_listener([&] { ++heard; });
    EXPECT_EQ(device::Clock::now_ms(), 1000u);
    device::Clock::advance(250);
    EXPECT_EQ(device::Clock::now_ms(), 1250u);
    EXPECT_EQ(heard, 1);
    device::Clock::remove_advance_listener(id);
    device::Clock::advance(1);
    EXPECT_EQ(heard, 1);
}

TEST_F(ManualClock, TickCountWrapsAt32BitsWhileNowDoesNot) {
    // With now at 1000 the tick count starts at 0xFFFFFFFA, five below the largest value, so
    // advancing by 10 wraps it to 4.
    device::Clock::set_tick_offset(0xFFFFFFFFu - 1000u - 5u);
    const uint32_t before = device::Clock::tick_count();
    const uint64_t now_before = device::Clock::now_ms();
    device::Clock::advance(10);
    const uint32_t after = device::Clock::tick_count();
    EXPECT_LT(after, before);                               // wrapped
    EXPECT_EQ(static_cast<uint32_t>(after - before), 10u);  // unsigned difference still right
    EXPECT_EQ(device::Clock::now_ms() - now_before, 10u);
}

}  // namespace
