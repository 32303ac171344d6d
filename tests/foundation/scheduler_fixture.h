#pragma once
// A scheduler on the manual clock, and a pump that runs the UI thread's queue dry.
#include <gtest/gtest.h>

#include <memory>

#include "device/base/clock.h"
#include "device/window/message_queue.h"
#include "foundation/c_active_scheduler.h"

namespace testing_support {

class SchedulerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_manual(50000);
        m_scheduler = std::make_unique<CActiveScheduler>();
    }
    void TearDown() override {
        pump();
        m_scheduler.reset();
        device::Clock::set_tick_offset(0);
        device::Clock::use_real();
    }
    // Dispatches every message that is ready now.
    static void pump() {
        device::Message m;
        for (int i = 0;
             i < 100000 && device::peek_message(m, device::kNoWindow, 0, 0, device::PeekMode::Remove); ++i) {
            device::dispatch_message(m);
        }
    }
    static void advance(uint64_t ms) {
        device::Clock::advance(ms);
        pump();
    }

    std::unique_ptr<CActiveScheduler> m_scheduler;
};

}  // namespace testing_support
