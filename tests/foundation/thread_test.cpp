#include "foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "foundation/event.h"
#include "foundation/sleep.h"

namespace {

// A thread whose body is given by the test.
class TestThread : public liba::Thread {
  public:
    explicit TestThread(std::function<void(TestThread&)> body) : m_body(std::move(body)) {}
    ~TestThread() override { join(); }
    using liba::Thread::suspend;

  protected:
    void run() override { m_body(*this); }

  private:
    std::function<void(TestThread&)> m_body;
};

// Waits for a condition that another thread makes true; false after five seconds.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000; ++i) {
        if (condition())
            return true;
        liba::sleep(1);
    }
    return condition();
}

TEST(Thread, StartIsRefusedWhileTheBodyRunsAndAllowedAgainAfterIt) {
    liba::Event go;
    std::atomic<int> runs{0};
    TestThread thread([&](TestThread&) {
        ++runs;
        go.wait();
    });
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.is_running());
    EXPECT_FALSE(thread.start());
    go.set();
    // The body returns by itself; the object then holds no thread and join returns at once.
    ASSERT_TRUE(eventually([&] { return !thread.is_running(); }));
    thread.join();
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(Thread, JoinWithoutThreadAndJoinInEveryPhaseReturn) {
    TestThread never([](TestThread&) {});
    never.join();  // never started
    EXPECT_FALSE(never.is_running());

    // Join while the body runs, just as it ends, and after it ended, many times over.
    std::atomic<int> runs{0};
    TestThread quick([&](TestThread&) { ++runs; });
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(quick.start()) << i;
        if (i % 3 == 1)
            liba::sleep(0);
        if (i % 3 == 2)
            eventually([&] { return !quick.is_running(); });
        quick.join();
        EXPECT_FALSE(quick.is_running());
    }
    EXPECT_EQ(runs.load(), 300);
}

TEST(Thread, StopFlagIsSeenByTheBodyAndClearedByStart) {
    std::atomic<int> loops{0};
    TestThread thread([&](TestThread& self) {
        while (!self.is_stop_requested()) {
            ++loops;
            liba::sleep(1);
        }
    });
    ASSERT_TRUE(thread.start());
    thread.request_stop();
    thread.join();
    EXPECT_TRUE(thread.is_stop_requested());
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.is_stop_requested());
    thread.request_stop();
    thread.join();
}

TEST(Thread, PriorityLevelsAreClampedToTheFivePlatformLevels) {
    const struct {
        int level;
        int platform;
    } table[] = {{-7, 5}, {-2, 5}, {-1, 4}, {0, 3}, {1, 2}, {2, 1}, {9, 1}};
    for (const auto& row : table) {
        EXPECT_EQ(liba::Thread::platform_priority(row.level), row.platform) << row.level;
    }
    liba::Event go;
    TestThread thread([&](TestThread&) { go.wait(); });
    EXPECT_FALSE(thread.set_priority(0));  // no thread yet
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(thread.set_priority(-7));
    EXPECT_EQ(thread.priority(), 5);
    ASSERT_TRUE(thread.set_priority(-1));
    EXPECT_EQ(thread.priority(), 4);
    // Raising needs CAP_SYS_NICE; without it the call fails and the priority stays.
    if (thread.set_priority(9)) {
        EXPECT_EQ(thread.priority(), 1);
    } else {
        EXPECT_EQ(thread.priority(), 4);
    }
    go.set();
    thread.join();
}

// The recording queue's pattern: the owner hands over work and resumes; the worker parks when it finds
// nothing to do. A resume that lands between the worker's check and its suspend must not be lost.
TEST(Thread, ResumeBeforeSuspendIsNeverLost) {
    constexpr int kItems = 10000;
    std::atomic<int> produced{0};
    std::atomic<int> consumed{0};
    liba::Event done;
    TestThread worker([&](TestThread& self) {
        while (consumed.load() < kItems) {
            if (produced.load() > consumed.load()) {
                ++consumed;
            } else {
                EXPECT_EQ(self.suspend(), 0u);
            }
        }
        done.set();
    });
    ASSERT_TRUE(worker.start());
    for (int i = 0; i < kItems; ++i) {
        ++produced;
        const unsigned previous = worker.resume();
        EXPECT_TRUE(previous == 0u || previous == 1u || !worker.is_running()) << previous;
    }
    const bool finished = done.wait_for(20000) == liba::Event::wait_object_0;
    EXPECT_TRUE(finished) << "worker stuck after " << consumed.load() << " items: a wake-up was lost";
    while (!finished && worker.is_running()) {  // free it so the test can end
        worker.resume();
        liba::sleep(1);
    }
    worker.join();
}

TEST(Thread, SuspendAndResumeFailWithoutTheirThread) {
    liba::Event go;
    TestThread thread([&](TestThread&) { go.wait(); });
    EXPECT_EQ(thread.resume(), liba::Thread::failed_count);  // no thread held
    ASSERT_TRUE(thread.start());
    EXPECT_EQ(thread.suspend(), liba::Thread::failed_count);  // only the worker parks itself
    go.set();
    thread.join();
    EXPECT_EQ(thread.resume(), liba::Thread::failed_count);
}

// A thread that only stops when asked; the test destroys it without joining first.
class Forgotten : public liba::Thread {
  public:
    Forgotten(liba::Event& started, std::atomic<bool>& ended, bool park)
        : m_started(started), m_ended(ended), m_park(park) {}

  protected:
    void run() override {
        // By the time the safety net runs, this derived object is destroyed: past this point the body
        // may only touch the base and what lives outside the object.
        liba::Thread* self = this;
        std::atomic<bool>& ended = m_ended;
        const bool park = m_park;
        m_started.set();
        while (!self->is_stop_requested()) {
            if (park) {
                self->suspend();
            } else {
                liba::sleep(1);
            }
        }
        ended = true;
    }

  private:
    liba::Event& m_started;
    std::atomic<bool>& m_ended;
    bool m_park;
};

TEST(Thread, DestroyingARunningThreadStopsAndJoinsIt) {
    for (const bool park : {false, true}) {
        liba::Event started;
        std::atomic<bool> ended{false};
        auto thread = std::make_unique<Forgotten>(started, ended, park);
        ASSERT_TRUE(thread->start());
        started.wait();
        testing::internal::CaptureStderr();
        thread.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended.load()) << "parked: " << park;
        EXPECT_NE(said.find("still runs"), std::string::npos);
    }
}

TEST(Thread, ABodyMayDestroyItsOwnObject) {
    liba::Event gone;
    struct SelfDeleting : liba::Thread {
        explicit SelfDeleting(liba::Event& gone) : m_gone(gone) {}
        void run() override {
            liba::Event& gone = m_gone;
            delete this;
            gone.set();
        }
        liba::Event& m_gone;
    };
    auto* thread = new SelfDeleting(gone);
    ASSERT_TRUE(thread->start());
    EXPECT_EQ(gone.wait_for(5000), liba::Event::wait_object_0);
}

}  // namespace
