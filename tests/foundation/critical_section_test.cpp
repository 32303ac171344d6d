/*
 * Checks a re-entrant lock with two threads: nesting depth, a leave by the wrong thread,
 * destruction while held, and release by the scoped Lock. Sleeps give the other thread time to get
 * in wrongly, while events, flags and joins prove what must have happened.
 */
#include "foundation/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "foundation/event.h"
#include "foundation/lock.h"
#include "foundation/sleep.h"

namespace {

TEST(CriticalSection, IsReentrantAndFreeOnlyAfterTheLastLeave) {
    liba::CriticalSection section;
    section.enter();
    section.enter();
    EXPECT_EQ(section.depth(), 2);
    std::atomic<bool> entered{false};
    std::thread other([&] {
        liba::Lock lock(section);
        entered = true;
    });
    // Long enough for the other thread to reach the lock. On a slow machine the check may prove
    // less, but it cannot fail falsely.
    liba::sleep(20);
    EXPECT_FALSE(entered.load());
    section.leave();
    liba::sleep(20);
    EXPECT_FALSE(entered.load());  // one level still held
    section.leave();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(section.is_held_by_current_thread());
}

TEST(CriticalSection, LeaveByAThreadThatDoesNotHoldItIsIgnored) {
    liba::CriticalSection section;
    section.leave();  // never entered
    section.enter();
    // A foreign leave must not lower the depth, or the owner would lose the section while still
    // inside it.
    std::thread other([&] { section.leave(); });
    other.join();
    EXPECT_TRUE(section.is_held_by_current_thread());
    EXPECT_EQ(section.depth(), 1);
    section.leave();
}

TEST(CriticalSection, DestroyedWhileHeldByItsThreadReleasesEveryLevel) {
    testing::internal::CaptureStderr();
    {
        auto section = std::make_unique<liba::CriticalSection>();
        section->enter();
        section->enter();
        section->enter();
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("held 3 time(s)"), std::string::npos);
}

TEST(CriticalSection, DestroyedWhileAnotherThreadHoldsItWaitsForThatThread) {
    auto section = std::make_unique<liba::CriticalSection>();
    liba::Event held;
    std::atomic<bool> left{false};
    // The holder uses this plain pointer because the main thread changes the unique_ptr in reset()
    // while the holder is still working with the section.
    liba::CriticalSection* shared = section.get();
    std::thread holder([&] {
        shared->enter();
        held.set();
        liba::sleep(30);
        left = true;
        shared->leave();
    });
    // Without this wait the section could be destroyed before the holder has entered it.
    held.wait();
    section.reset();
    // The flag is set just before leave(), so finding it true shows that the destructor waited.
    EXPECT_TRUE(left.load());
    holder.join();
}

TEST(Lock, LeavesItsSectionWhileAnExceptionPasses) {
    liba::CriticalSection section;
    auto guarded_throw = [&] {
        liba::Lock lock(section);
        EXPECT_TRUE(section.is_held_by_current_thread());
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(guarded_throw(), std::runtime_error);
    EXPECT_FALSE(section.is_held_by_current_thread());
    std::atomic<bool> entered{false};
    // A second thread has to try, since a re-entrant section would let this one in even if a level
    // were still held.
    std::thread other([&] {
        liba::Lock lock(section);
        entered = true;
    });
    other.join();
    EXPECT_TRUE(entered.load());
}

}  // namespace
