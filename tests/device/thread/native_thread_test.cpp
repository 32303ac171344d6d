/*
 * Runs real threads through NativeThread to check their ids, reuse and priority, and the mapping
 * between priority levels and nice values. Bodies that must stay alive during the checks loop on
 * an atomic release flag, which has to be set before join or join would never return. Nice values
 * are also read back from the kernel, for the started thread and for the test's own.
 */
#include "device/thread/native_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>

#include "device/thread/sleep.h"

namespace {

using device::NativeThread;

TEST(NativeThread, RunsTheBodyOnItsOwnThreadAndCanRunAgain) {
    NativeThread thread;
    EXPECT_FALSE(thread.is_held());
    EXPECT_EQ(thread.tid(), 0);
    std::atomic<pid_t> seen{0};
    std::atomic<bool> release{false};
    ASSERT_TRUE(thread.start([&] {
        seen = device::current_thread_id();
        while (!release)
            device::sleep_ms(1);
    }));
    EXPECT_TRUE(thread.is_held());
    EXPECT_NE(thread.tid(), 0);  // published before start returned
    EXPECT_NE(thread.tid(), device::current_thread_id());
    EXPECT_FALSE(thread.is_current());
    EXPECT_FALSE(thread.start([] {}));  // refused while the body runs
    release = true;
    thread.join();
    EXPECT_FALSE(thread.is_held());
    EXPECT_NE(seen.load(), device::current_thread_id());
    ASSERT_TRUE(thread.start([] {}));
    thread.join();
    thread.join();  // nothing left to wait for
}

TEST(NativeThread, PriorityLevelsBecomeNiceValues) {
    // Levels 1 to 5 give (priority - 3) * 5, so 2 becomes -5.
    const int nice_by_priority[] = {-10, -10, -5, 0, 5, 10, 10};  // priorities 0 (clamped) .. 6 (clamped)
    for (int priority = 0; priority <= 6; ++priority) {
        EXPECT_EQ(device::nice_of_priority(priority), nice_by_priority[priority]) << priority;
    }
    // 0 and 6 are left out because clamping loses them: they come back as 1 and 5.
    for (int priority = 1; priority <= 5; ++priority) {
        EXPECT_EQ(device::priority_of_nice(device::nice_of_priority(priority)), priority);
    }
    EXPECT_EQ(device::priority_of_nice(19), 5);
    EXPECT_EQ(device::priority_of_nice(-20), 1);
}

// Against the nice value this thread started with: the suite may run under `nice`.
TEST(NativeThread, SetsThePriorityOfThatThreadOnly) {
    // getpriority can rightly return -1, so only errno tells a failure.
    errno = 0;
    // Linux accepts a thread id here and answers for that thread alone.
    const int own_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(device::current_thread_id()));
    ASSERT_EQ(errno, 0);
    const int lowest_nice = device::nice_of_priority(device::NativeThread::lowest_priority);
    if (own_nice >= lowest_nice) {
        GTEST_SKIP() << "started at nice " << own_nice << ": the lowest level would not lower the thread";
    }
    NativeThread thread;
    std::atomic<bool> release{false};
    ASSERT_TRUE(thread.start([&] {
        while (!release)
            device::sleep_ms(1);
    }));
    ASSERT_TRUE(thread.set_priority(device::NativeThread::lowest_priority));  // lowering needs no privilege
    errno = 0;
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(thread.tid())), lowest_nice);
    EXPECT_EQ(thread.priority(), 5);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(device::current_thread_id())), own_nice);
    release = true;
    thread.join();
    EXPECT_FALSE(thread.set_priority(3));  // no thread held
    // 0 lies outside the levels 1 to 5 and stands for no thread.
    EXPECT_EQ(thread.priority(), 0);
}

}  // namespace
