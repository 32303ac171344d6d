// The memory status for callers that ask often: the system is read at most once per age of the device
// clock, the last reading answers in between, and an injected value answers at once.
#include "device/system/memory_status.h"

#include <gtest/gtest.h>

#include "device/base/clock.h"

namespace {

class RecentMemoryStatusTest : public ::testing::Test {
  protected:
    void SetUp() override { device::Clock::use_manual(5000); }
    void TearDown() override {
        device::set_available_physical_memory(std::nullopt);
        device::Clock::use_real();
    }
};

TEST_F(RecentMemoryStatusTest, ReadsTheSystemAtMostOnceASecond) {
    device::RecentMemoryStatus status;
    const uint64_t first = status.available();
    EXPECT_GT(first, 0u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(status.available(), first);  // a block every millisecond for most of a second
        device::Clock::advance(i < 999 ? 1 : 0);
    }
    EXPECT_EQ(status.readings(), 1);
    device::Clock::advance(1);
    status.available();
    EXPECT_EQ(status.readings(), 2);
    device::Clock::advance(400);
    status.available();
    EXPECT_EQ(status.readings(), 2);
}

TEST_F(RecentMemoryStatusTest, AnInjectedValueAnswersAtOnce) {
    device::RecentMemoryStatus status;
    status.available();
    device::set_available_physical_memory(123);
    EXPECT_EQ(status.available(), 123u);
    device::set_available_physical_memory(0);
    EXPECT_EQ(status.available(), 0u);
    EXPECT_EQ(status.readings(), 1);
    device::set_available_physical_memory(std::nullopt);
    status.available();
    EXPECT_EQ(status.readings(), 1) << "the reading of a moment ago still answers";
}

}  // namespace
