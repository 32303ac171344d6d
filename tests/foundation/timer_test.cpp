/*
 * Drives liba::Timer through the scheduler on a controlled clock and checks when, how often and in
 * what order listeners are called. Delays are given to start in seconds, while the clock is
 * advanced in milliseconds. An expiry travels as a posted message between falling due and reaching
 * on_timer, and several tests act in that gap by stopping, restarting or destroying a timer.
 * Listeners are declared before their timers, so each timer is destroyed while its listener still
 * exists.
 */
#include "foundation/timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "tests/foundation/scheduler_fixture.h"

namespace {

using testing_support::SchedulerFixture;

// Counts expiries and runs an optional action inside on_timer.
struct Listener : liba::Timer::Listener {
    // The count goes up before the action runs, so an action that reads fired already sees the
    // current expiry included.
    void on_timer(liba::Timer& timer) override {
        ++fired;
        active_inside = timer.is_active();
        last = &timer;
        if (action) {
            action(timer);
        }
    }
    int fired = 0;
    // Starts as true so that a false value proves on_timer ran and found the timer already
    // inactive.
    bool active_inside = true;
    liba::Timer* last = nullptr;
    std::function<void(liba::Timer&)> action;
};

class TimerTest : public SchedulerFixture {};

TEST_F(TimerTest, FiresOnceAfterItsDelay) {
    Listener l;
    liba::Timer t(l);
    t.start(0.5);
    EXPECT_TRUE(t.is_active());
    advance(499);
    EXPECT_EQ(l.fired, 0);
    advance(1);
    EXPECT_EQ(l.fired, 1);
    EXPECT_EQ(l.last, &t);
    EXPECT_FALSE(l.active_inside);
    EXPECT_FALSE(t.is_active());
    advance(10000);
    EXPECT_EQ(l.fired, 1);
}

TEST_F(TimerTest, AnEarlierSecondTimerRearmsAndBothFireOnce) {
    Listener la, lb;
    liba::Timer a(la), b(lb);
    a.start(1.0);
    // The wait is first set for a at 1000 ms; b is due at 300 ms, so starting it has to shorten
    // that wait.
    b.start(0.3);
    advance(300);
    EXPECT_EQ(lb.fired, 1);
    EXPECT_EQ(la.fired, 0);
    advance(700);
    EXPECT_EQ(la.fired, 1);
    advance(5000);
    EXPECT_EQ(la.fired + lb.fired, 2);
}

TEST_F(TimerTest, StoppedTimerDoesNotFireAndAnotherExpiryTakenMeanwhileRunsBeforeStopReturns) {
    Listener la, lb;
    liba::Timer b(lb);  // started first, so its expiry is posted first
    liba::Timer a(la);
    b.start(0.1);
    a.start(0.2);
    // Only the clock moves here. The WM_TIMER message is taken and dispatched by hand, which
    // leaves both expiries posted but not yet delivered when stop is called.
    device::Clock::advance(200);
    device::Message m;
    ASSERT_TRUE(device::peek_message(m, device::kNoWindow, device::WM_TIMER, device::WM_TIMER,
                                     device::PeekMode::Remove));
    device::dispatch_message(m);  // both expiries are posted now, b's first
    a.stop();
    EXPECT_FALSE(a.is_active());
    EXPECT_EQ(lb.fired, 1);  // taken by the stop's wait and run before it returned
    EXPECT_EQ(la.fired, 0);
    advance(10000);
    EXPECT_EQ(la.fired, 0);
    EXPECT_EQ(lb.fired, 1);
}

TEST_F(TimerTest, StoppingAnIdleTimerDoesNothingAndDestroyingARunningOneCancelsIt) {
    Listener l;
    {
        liba::Timer t(l);
        t.stop();
        EXPECT_FALSE(t.is_active());
        t.start(0.1);
    }
    advance(1000);
    EXPECT_EQ(l.fired, 0);
}

TEST_F(TimerTest, ListenerThatRestartsItsTimerGetsANewExpiry) {
    Listener l;
    liba::Timer t(l);
    // Expiries come at 250, 500 and 750 ms. The third leaves the timer stopped, so the fourth step
    // of the loop must add nothing.
    l.action = [&](liba::Timer& timer) {
        if (l.fired < 3) {
            timer.start(0.25);
        }
    };
    t.start(0.25);
    for (int i = 0; i < 4; ++i) {
        advance(250);
    }
    EXPECT_EQ(l.fired, 3);
    EXPECT_FALSE(t.is_active());
}

// Two timers fall due together and the first one's listener stops, restarts or destroys the second while
// the second's expiry is already posted. None of it may end in a fatal report or a stray expiry.
TEST_F(TimerTest, DueTimerStoppedRestartedOrDestroyedByAnotherTimersListener) {
    enum class Act { Stop, Restart, StopThenRestart, Destroy };
    struct Case {
        const char* name;
        Act act;
        int second_fired_at_once;
        int second_fired_later;
    };
    const Case cases[] = {
        {"stop", Act::Stop, 0, 0},
        {"restart", Act::Restart, 0, 1},
        {"stop then restart", Act::StopThenRestart, 0, 1},
        {"destroy", Act::Destroy, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener first_l, second_l;
        liba::Timer first(first_l);
        auto second = std::make_unique<liba::Timer>(second_l);
        // The action holds second by reference, so it acts on the timer created above and can also
        // destroy it. After Destroy the pointer is null, and nothing below uses it.
        first_l.action = [&](liba::Timer&) {
            switch (c.act) {
                case Act::Stop:
                    second->stop();
                    break;
                case Act::Restart:
                    second->start(1.0);
                    break;
                case Act::StopThenRestart:
                    second->stop();
                    second->start(1.0);
                    break;
                case Act::Destroy:
                    second.reset();
                    break;
            }
        };
        // Both timers are due at 100 ms. Starting first before second puts its expiry ahead, so
        // its listener acts while the other expiry is still waiting.
        first.start(0.1);
        second->start(0.1);
        advance(100);
        EXPECT_EQ(first_l.fired, 1);
        EXPECT_EQ(second_l.fired, c.second_fired_at_once);
        // A restart made at 100 ms is due at 1100 ms: this step ends at 1099, the next one at
        // 1100. An old expiry that slipped through would show up before that.
        advance(999);
        EXPECT_EQ(second_l.fired, c.second_fired_at_once);
        advance(1);
        EXPECT_EQ(second_l.fired, c.second_fired_later);
        advance(5000);
        EXPECT_EQ(second_l.fired, c.second_fired_later);
    }
}

// A timer further ahead than the scheduler's longest wait (about 2.8 hours) still fires.
TEST_F(TimerTest, TimerDueAfterTheLongestWaitFires) {
    Listener l;
    liba::Timer t(l);
    t.start(3 * 3600.0);
    advance(10000000);
    EXPECT_EQ(l.fired, 0);
    // Three hours are 10,800,000 ms. After the first 10,000,000 this adds 799,999, which stops one
    // millisecond short.
    advance(3 * 3600 * 1000 - 10000000 - 1);
    EXPECT_EQ(l.fired, 0);
    advance(1);
    EXPECT_EQ(l.fired, 1);
}

TEST_F(TimerTest, FiresAcrossTheWrapOfTheTickCount) {
    // Leaves the tick count at 2^32 - 101, so it wraps 101 ms from now, well inside the 500 ms
    // delay.
    device::Clock::set_tick_offset(0xFFFFFFFFu - static_cast<uint32_t>(device::Clock::now_ms()) - 100u);
    Listener l;
    liba::Timer t(l);
    t.start(0.5);
    advance(499);
    EXPECT_EQ(l.fired, 0);
    advance(1);
    EXPECT_EQ(l.fired, 1);
}

TEST_F(TimerTest, BadDelaysFireAtOnceOrAtTheLongestReach) {
    Listener l;
    liba::Timer t(l);
    // Zero, negative and not-a-number delays must each give one expiry from pumping alone, without
    // moving the clock.
    for (double seconds : {0.0, -5.0, std::nan("")}) {
        t.start(seconds);
        pump();
    }
    EXPECT_EQ(l.fired, 3);
    // A delay far beyond any integer millisecond range must leave the timer pending, neither
    // firing at once nor being dropped.
    t.start(1e30);
    advance(1000000);
    EXPECT_TRUE(t.is_active());
    t.stop();
}

// A modal loop nested in a listener still runs every timer, and the outer loop carries on afterwards.
TEST_F(TimerTest, TimersFireInsideNestedModalLoops) {
    Listener outer_l, inner_l, later_l;
    liba::Timer outer(outer_l), inner(inner_l), later(later_l);
    // Stays -1 if the outer listener never runs, which sets that failure apart from an inner timer
    // that did not fire.
    int inner_fired_inside = -1;
    outer_l.action = [&](liba::Timer&) {
        inner.start(0.1);
        device::Clock::advance(100);
        device::Message m;
        while (inner_l.fired == 0 && device::get_message(m) == 1) {  // the "modal" loop
            device::dispatch_message(m);
        }
        inner_fired_inside = inner_l.fired;
    };
    outer.start(0.05);
    later.start(0.5);
    advance(50);
    EXPECT_EQ(inner_fired_inside, 1);
    advance(450);
    EXPECT_EQ(later_l.fired, 1);
}

// The window timer's 10 ms floor lets timers due within 10 ms of each other fire together.
TEST_F(TimerTest, ManyTimersShareOnePlatformTimerAndEachFiresOnceInTime) {
    constexpr int kCount = 1000;
    std::vector<int> order;
    std::vector<std::unique_ptr<Listener>> listeners;
    std::vector<std::unique_ptr<liba::Timer>> timers;
    const int sets_before = m_scheduler->platform_timer_sets();
    for (int i = 0; i < kCount; ++i) {
        listeners.push_back(std::make_unique<Listener>());
        // 7919 shares no factor with 1000, so each remainder turns up once: i = 0, 1, 2 give
        // delays 1, 920, 839. Every delay from 1 to 1000 is therefore used exactly once.
        const int delay_ms = (i * 7919) % kCount + 1;  // a shuffle of 1..kCount
        // The start time is captured by value when the lambda is made. The manual clock does not
        // move before start is called, so lateness is measured from the true start.
        listeners.back()->action = [&order, delay_ms, start = device::Clock::now_ms()](liba::Timer&) {
            const auto late = static_cast<int>(device::Clock::now_ms() - start) - delay_ms;
            EXPECT_GE(late, 0);
            EXPECT_LT(late, 10);
            order.push_back(delay_ms);
        };
        timers.push_back(std::make_unique<liba::Timer>(*listeners.back()));
        timers.back()->start(delay_ms / 1000.0);
    }
    EXPECT_EQ(m_scheduler->platform_timer_sets() - sets_before, kCount);  // one re-arm per start
    for (int ms = 0; ms < kCount; ++ms) {
        advance(1);
    }
    // Timers that fire together need not arrive in order of delay, so the list is sorted first.
    // Matching 1 to 1000 then proves that none was missed or fired twice.
    std::sort(order.begin(), order.end());
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(order[i], i + 1);
    }
}

}  // namespace
