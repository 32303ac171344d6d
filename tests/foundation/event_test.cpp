/*
 * Runs the event and the atomic counter helpers under real threads. The event must let every
 * waiter through and stay set until reset(); the counter must end at the exact sum of all steps.
 */
#include "foundation/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/atomic_counter.h"

namespace {

TEST(Event, StaysSetUntilResetAndReleasesEveryWaiter) {
    liba::Event event;
    EXPECT_FALSE(event.is_set());
    EXPECT_EQ(event.wait_for(5), liba::Event::wait_timeout);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    // A thread may reach wait() before or after set() below. Both orders must pass because the
    // event stays set, so the test needs no start signal.
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            EXPECT_EQ(event.wait(), liba::Event::wait_object_0);
            ++released;
        });
    }
    event.set();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released.load(), 4);
    // Still set: two more waits return at once.
    EXPECT_EQ(event.wait(), liba::Event::wait_object_0);
    EXPECT_EQ(event.wait(), liba::Event::wait_object_0);
    event.reset();
    EXPECT_EQ(event.wait_for(5), liba::Event::wait_timeout);
}

TEST(AtomicCounter, ReturnsTheNewValueAndLosesNoStepAcrossThreads) {
    long count = 1;
    EXPECT_EQ(liba::atomic_increment(count), 2);
    EXPECT_EQ(liba::atomic_decrement(count), 1);
    EXPECT_EQ(liba::atomic_decrement(count), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each round is +1 -1 +1, a net gain of one. The checks above left count at 0, so 8
        // threads with 20000 rounds end at 160000.
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                liba::atomic_increment(count);
                liba::atomic_decrement(count);
                liba::atomic_increment(count);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(liba::atomic_read(count), 8 * 20000);
}

}  // namespace
