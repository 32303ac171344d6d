/*
 * Drives active objects through start, completion and cancel under a message-based scheduler. A
 * Request becomes active in start(). Its complete(), callable from another thread, posts a message
 * to the scheduler's window, and run() follows when the UI thread dispatches that message.
 * cancel() takes the other way out: it calls DoCancel and waits in a loop of its own for the
 * object's completion, which it takes without calling run(). The death tests at the end break the
 * order these calls need and expect the process to exit with the fatal code.
 */
#include "foundation/c_active_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "foundation/fatal.h"
#include "tests/foundation/scheduler_fixture.h"

namespace {

using testing_support::SchedulerFixture;

// A request that a test finishes by hand (or from a worker); `on_cancel` decides what DoCancel does.
class Request : public CActive {
  public:
    explicit Request(std::vector<std::string>* trace = nullptr, std::string name = {})
        : m_trace(trace), m_name(std::move(name)) {}
    ~Request() override {
        // The cancel has to happen here, while DoCancel still reaches this class and on_cancel
        // still exists; CActive's own destructor ends the process if the object is active.
        if (is_active()) {  // a failed test must not turn into a fatal report
            cancel();
        }
    }
    void start() { set_active(); }
    std::function<void()> on_run;
    // Completing at once puts the awaited message in the queue before cancel() starts to wait. A
    // hook that never completes would leave cancel() waiting.
    std::function<void(Request&)> on_cancel = [](Request& self) { self.complete(); };
    int runs = 0;
    std::thread::id run_thread;

  protected:
    void run() override {
        // Counted before on_run, so the hook sees a number that includes the current run.
        ++runs;
        run_thread = std::this_thread::get_id();
        if (m_trace != nullptr) {
            m_trace->push_back("run " + m_name);
        }
        if (on_run) {
            on_run();
        }
    }
    void DoCancel() override { on_cancel(*this); }

  private:
    // Not owned and may be null; a trace shared by several requests records the order of their
    // runs.
    std::vector<std::string>* m_trace;
    std::string m_name;
};

class ActiveObjectTest : public SchedulerFixture {};

TEST_F(ActiveObjectTest, CompletionFromAWorkerRunsOnTheUiThread) {
    Request r;
    r.start();
    EXPECT_TRUE(r.is_active());
    std::thread worker([&] { EXPECT_TRUE(r.complete()); });
    worker.join();
    EXPECT_EQ(r.runs, 0);  // not before the UI thread's loop takes it
    pump();
    EXPECT_EQ(r.runs, 1);
    EXPECT_EQ(r.run_thread, std::this_thread::get_id());
    EXPECT_FALSE(r.is_active());
}

TEST_F(ActiveObjectTest, WorkerCompletionWakesTheUiLoop) {
    Request r;
    r.start();
    std::thread worker([&] { r.complete(); });
    device::Message m;
    ASSERT_EQ(device::get_message(m), 1);  // sleeps until the worker has posted
    EXPECT_EQ(m.message, CActiveScheduler::kCompletionMessage);
    device::dispatch_message(m);
    worker.join();
    EXPECT_EQ(r.runs, 1);
}

TEST_F(ActiveObjectTest, RunMayStartANewRequestOnTheSameObject) {
    Request r;
    r.on_run = [&] {
        // Runs 1 and 2 start the object again and run 3 does not, so one pump() ends with runs at
        // 3. start() is legal here because the object is already idle when run() is called; on an
        // active object it would be fatal.
        if (r.runs < 3) {
            r.start();
            r.complete();
        }
    };
    r.start();
    r.complete();
    pump();
    EXPECT_EQ(r.runs, 3);
}

TEST_F(ActiveObjectTest, ASecondCompletionBeforeTheFirstIsTakenAddsNothing) {
    Request r;
    r.start();
    r.complete();
    r.complete();
    pump();
    EXPECT_EQ(r.runs, 1);
    device::Message m;
    // Keep leaves the queue as it is: the check is only that no second completion message was left
    // behind for the scheduler's window.
    EXPECT_FALSE(device::peek_message(m, m_scheduler->window(), 0, 0, device::PeekMode::Keep));
}

TEST_F(ActiveObjectTest, CancelWaitsForTheOwnCompletionWithoutRunningIt) {
    Request r;
    r.start();
    r.cancel();
    EXPECT_FALSE(r.is_active());
    pump();
    EXPECT_EQ(r.runs, 0);
    r.cancel();  // idle: nothing
}

TEST_F(ActiveObjectTest, CancelCompletedFromAWorkerWhileItWaits) {
    Request r;
    std::thread worker;
    // DoCancel returns with the request still pending, so cancel() really has to wait. The thread
    // refers to r and must be joined before r goes.
    r.on_cancel = [&](Request& self) { worker = std::thread([&self] { self.complete(); }); };
    r.start();
    r.cancel();  // sleeps in its filtered loop until the worker's completion arrives
    worker.join();
    EXPECT_FALSE(r.is_active());
    EXPECT_EQ(r.runs, 0);
}

// Completions that arrive while a cancel waits are kept and run, in arrival order, before it returns;
// one of them cancelling another kept completion takes that one out without running it.
TEST_F(ActiveObjectTest, CompletionsTakenDuringACancelRunAfterItInOrder) {
    std::vector<std::string> trace;
    Request x(&trace, "x"), y(&trace, "y"), z(&trace, "z"), w(&trace, "w");
    y.on_run = [&] { z.cancel(); };
    for (Request* r : {&x, &y, &z, &w}) {
        r->start();
    }
    y.complete();
    z.complete();
    w.complete();
    // x completes itself from DoCancel, behind y, z and w in the queue, so the cancel takes those
    // three first and keeps them. Then y runs and cancels z, which drops out, and w runs: the
    // trace is "run y", "run w".
    x.cancel();
    EXPECT_EQ(trace, (std::vector<std::string>{"run y", "run w"}));
    for (Request* r : {&x, &y, &z, &w}) {
        EXPECT_FALSE(r->is_active());
    }
    pump();
    EXPECT_EQ(trace.size(), 2u);
}

TEST_F(ActiveObjectTest, OtherMessagesStayQueuedWhileACancelWaits) {
    Request r;
    // Posted ahead of the completion, so a cancel that took messages without a filter would meet
    // this one first and lose it.
    device::post_message(m_scheduler->window(), device::WM_USER + 1, 0, 0);
    r.start();
    r.cancel();
    device::Message m;
    ASSERT_TRUE(device::peek_message(m, device::kNoWindow, 0, 0, device::PeekMode::Remove));
    EXPECT_EQ(m.message, device::WM_USER + 1);
}

// A quit taken by the cancel's own loop is handed back to the loops outside it.
TEST_F(ActiveObjectTest, QuitSeenByACancelIsPostedAgain) {
    Request r;
    r.on_cancel = [](Request&) {};  // completes later
    r.start();
    device::post_quit_message(4);
    r.cancel();
    device::Message m;
    // get_message returns 0 for a quit, and wparam must still carry the exit code 4 given to
    // post_quit_message.
    EXPECT_EQ(device::get_message(m), 0);
    EXPECT_EQ(m.wparam, 4u);
    // The quit ended the wait before any completion came. It is delivered now and pumped while r
    // still exists.
    r.complete();
    pump();
}

class ActiveObjectDeathTest : public SchedulerFixture {
  protected:
    void SetUp() override {
        // In this style the child process starts the test program afresh instead of going on from
        // a bare fork, which matters when other threads may be running. It must be set before the
        // first death check.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        SchedulerFixture::SetUp();
    }
};

TEST_F(ActiveObjectDeathTest, MisuseEndsInTheFatalReporterWithItsPlace) {
    struct Case {
        const char* name;
        std::function<void()> misuse;
        // Matched as a regular expression, hence the escaped parentheses in the place names.
        const char* expected;  // place or message on standard error
    };
    const Case cases[] = {
        {"notify an idle object", [] { Request().complete(); }, "CActiveScheduler::notify\\(\\)"},
        {"start twice",
         [] {
             Request r;
             r.start();
             r.start();
         },
         "Object is already active"},
        {"destroy an active one",
         [] {
             // Request would cancel itself in its destructor, so a class without that protection
             // is needed to reach the check in CActive.
             struct Bare : CActive {
                 void run() override {}
                 void DoCancel() override {}
             };
             auto* b = new Bare;
             b->set_active();
             delete b;
         },
         "CActive::~CActive\\(\\)"},
        {"scheduler ends with live objects",
         [this] {
             Request r;
             r.start();
             // r is declared in this scope and outlives the scheduler, which is the misuse under
             // test.
             m_scheduler.reset();
         },
         "Some active objects still live while scheduler is terminating"},
        {"a completion not in the active list",
         [this] {
             Request r;
             // r was never started, so the scheduler has no entry for it.
             m_scheduler->process_actives(r);
         },
         "Active object is not in active list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The misuse runs in a child process, so the scheduler destroyed there leaves this
        // process's fixture intact for the next case.
        EXPECT_EXIT(c.misuse(), ::testing::ExitedWithCode(kFatalExitCode), c.expected);
    }
}

}  // namespace
