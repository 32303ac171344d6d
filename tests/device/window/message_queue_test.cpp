/*
 * Drives the message queue through its get, peek, post, send and timer calls and checks what comes
 * out, in which order and what stays behind. Keys are injected through MemoryScreenBackend, and
 * time moves by Clock::advance except in the one test that turns to the real clock. A retrieved
 * message reaches its window's procedure only when the test dispatches it, whereas a send is
 * answered inside the get or peek itself. The queue belongs to the thread, so tests that show a
 * window drain it first, and those that press keys release them at the end.
 */
#include "device/window/message_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/screen/memory/memory_screen_backend.h"
#include "device/window/virtual_keys.h"
#include "tests/device/window/window_fixture.h"

namespace device::testing {
namespace {

class MessageQueueTest : public WindowFixture {};

// Everything that can be waiting at once comes out in the platform's order: sends (answered, never
// returned), posted, input, quit, paint, timer.
TEST_F(MessageQueueTest, RetrievalOrderIsSentPostedInputQuitPaintTimer) {
    const WindowId w = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    drain();
    // The sources are set up roughly in reverse of the expected order, so arrival order alone
    // could not give the right result. Advancing 60 ms makes the 50 ms timer due.
    set_timer(w, 7, 50);
    Clock::advance(60);
    invalidate_rect(w, std::nullopt, false);
    MemoryScreenBackend::key_down(VK_TAB);
    post_message(w, WM_USER + 1, 0, 0);
    post_message(w, WM_USER + 2, 0, 0);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        send_message(w, WM_USER + 9, 0, 0);
        sent = true;
    });
    // Peeking answers the send once it has arrived; it is never returned.
    Message probe;
    while (seen({WM_USER + 9}).empty()) {
        // The filter matches only the sent message, so these peeks leave the posts, key, paint and
        // timer alone. The result stays false even in the round that answers the send.
        EXPECT_FALSE(peek_message(probe, kNoWindow, WM_USER + 9, WM_USER + 9, PeekMode::Keep));
        std::this_thread::yield();
    }
    sender.join();
    EXPECT_TRUE(sent);
    // Posted only after the filtered peeks above, since a quit gets past a filter and could have
    // been returned there.
    post_quit_message(5);

    struct Expect {
        uint32_t message;
        int result;
    };
    const Expect order[] = {{WM_USER + 1, 1}, {WM_USER + 2, 1}, {WM_KEYDOWN, 1},
                            {WM_QUIT, 0},     {WM_PAINT, 1},    {WM_TIMER, 1}};
    for (const Expect& e : order) {
        Message m;
        ASSERT_EQ(get_message(m), e.result) << std::hex << e.message;
        EXPECT_EQ(m.message, e.message);
        // Dispatching lets the window deal with its WM_PAINT, which would otherwise stay due and
        // keep the timer from being reached. The key is not translated, so no WM_CHAR joins the
        // list.
        dispatch_message(m);
    }
    Message m;
    EXPECT_FALSE(peek_message(m, kNoWindow, 0, 0, PeekMode::Keep));
    MemoryScreenBackend::key_up(VK_TAB);
    drain();
}

TEST_F(MessageQueueTest, FilteredGetTakesOnlyMatchesAndLeavesTheRestInOrder) {
    const WindowId a = make_top();
    const WindowId b = make_top();
    const WindowId a_child = make_child(a, {0, 0, 10, 10});
    struct Case {
        const char* name;
        WindowId filter;
        uint32_t first, last;
        uint32_t expect;  // first message returned
    };
    // A first and last of 0 mean no range. With the window-only filter on b, both +2 and +3 match
    // and the earlier one, +2, is returned.
    const Case cases[] = {
        {"window only", b, 0, 0, WM_USER + 2},
        {"range only", kNoWindow, WM_USER + 3, WM_USER + 5, WM_USER + 3},
        {"window and range", a, WM_USER + 5, WM_USER + 5, WM_USER + 5},
        {"window includes its children", a, WM_USER + 4, WM_USER + 4, WM_USER + 4},
        {"no filter", kNoWindow, 0, 0, WM_USER + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        post_message(a, WM_USER + 1, 0, 0);
        post_message(b, WM_USER + 2, 0, 0);
        post_message(b, WM_USER + 3, 0, 0);
        post_message(a_child, WM_USER + 4, 0, 0);
        post_message(a, WM_USER + 5, 0, 0);
        Message m;
        ASSERT_EQ(get_message(m, c.filter, c.first, c.last), 1);
        EXPECT_EQ(m.message, c.expect);
        std::vector<uint32_t> rest;
        // Empties the queue for the next case. The range keeps out anything the windows received
        // besides the five posts.
        while (peek_message(m, kNoWindow, WM_USER, WM_USER + 100, PeekMode::Remove)) {
            rest.push_back(m.message);
        }
        // The five numbers in posting order without the one already returned: for the first case
        // 1, 3, 4, 5.
        std::vector<uint32_t> expected;
        for (uint32_t n = WM_USER + 1; n <= WM_USER + 5; ++n) {
            if (n != c.expect) {
                expected.push_back(n);
            }
        }
        EXPECT_EQ(rest, expected);
    }
}

TEST_F(MessageQueueTest, PeekKeepsOrRemoves) {
    const WindowId w = make_top();
    post_message(w, WM_USER, 1, 0);
    Message m;
    ASSERT_TRUE(peek_message(m, w, 0, 0, PeekMode::Keep));
    // A second peek finds the same message, so the first one left it in place.
    ASSERT_TRUE(peek_message(m, w, 0, 0, PeekMode::Keep));
    EXPECT_EQ(m.wparam, 1u);
    ASSERT_TRUE(peek_message(m, w, 0, 0, PeekMode::Remove));
    EXPECT_FALSE(peek_message(m, w, 0, 0, PeekMode::Keep));
}

TEST_F(MessageQueueTest, GetWithAWindowThatIsNotThereFails) {
    Message m;
    // The failure is -1, which counts as true in a condition, so a loop has to compare the result
    // with 1, as the loops here do.
    EXPECT_EQ(get_message(m, WindowId{999999}, 0, 0), -1);
    EXPECT_FALSE(peek_message(m, WindowId{999999}, 0, 0, PeekMode::Keep));
}

TEST_F(MessageQueueTest, TranslatedKeyDownYieldsItsCharacterNextAheadOfLaterInput) {
    const WindowId w = make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    drain();
    MemoryScreenBackend::key_down('A', 'a');
    MemoryScreenBackend::key_down('B', 'b');
    Message m;
    ASSERT_EQ(get_message(m), 1);
    ASSERT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, 'A');
    // The character message comes into being only now, from the retrieved key-down. It goes to the
    // same window and carries the character 'a' rather than the key code 'A'.
    EXPECT_TRUE(translate_message(m));
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_CHAR, WM_CHAR, PeekMode::Remove));
    EXPECT_EQ(m.wparam, static_cast<WParam>('a'));
    EXPECT_EQ(m.window, w);
    ASSERT_EQ(get_message(m), 1);
    EXPECT_EQ(m.wparam, 'B');
    EXPECT_TRUE(is_key_down('A'));
    MemoryScreenBackend::key_up('A');
    MemoryScreenBackend::key_up('B');
    // The key-ups must be retrieved before the state is checked again.
    drain();
    EXPECT_FALSE(is_key_down('A'));
}

TEST_F(MessageQueueTest, KeyWithoutCharacterTranslatesToNothing) {
    make_top({0, 0, 100, 100}, WS_POPUP | WS_VISIBLE);
    drain();
    // No character is passed along with this key, so translation reports false and queues nothing.
    MemoryScreenBackend::key_down(VK_LEFT);
    Message m;
    ASSERT_EQ(get_message(m), 1);
    EXPECT_FALSE(translate_message(m));
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_CHAR, WM_CHAR, PeekMode::Keep));
    MemoryScreenBackend::key_up(VK_LEFT);
    drain();
}

// A loop nested in a window procedure serves posts and timers; the outer loop carries on afterwards.
TEST_F(MessageQueueTest, NestedLoopsServeTimersAndPostsAndEndInnermostFirst) {
    std::vector<std::string> trace;
    WindowId w;
    int depth = 0;
    w = make_top({0, 0, 10, 10}, WS_POPUP, {}, [&](WindowId self, uint32_t msg, WParam wp, LParam) {
        if (msg == WM_USER + 1) {  // opens a "modal" loop that ends on WM_USER+33
            ++depth;
            trace.push_back("open " + std::to_string(depth));
            if (depth == 1) {
                // Queued for the loop just below, which dispatches it and so enters this procedure
                // a second time at depth 2.
                post_message(self, WM_USER + 1, 0, 0);  // a nested dialog
            } else {
                set_timer(self, 3, 100);
                // Makes the timer due at once, so the inner loop finds it without any real
                // waiting.
                Clock::advance(100);
            }
            Message m;
            while (get_message(m) == 1) {
                dispatch_message(m);
                // Tested after the dispatch, on this call's own message variable. When the inner
                // loop has closed, the outer one still holds WM_USER + 1 here and goes on to its
                // next get.
                if (m.message == WM_USER + 33) {
                    break;
                }
            }
            trace.push_back("close " + std::to_string(depth));
            --depth;
            return std::optional<LResult>(0);
        }
        if (msg == WM_TIMER && wp == 3) {
            trace.push_back("timer at depth " + std::to_string(depth));
            kill_timer(self, 3);
            // Two are posted because each loop consumes one: the first ends depth 2 and the second
            // ends depth 1.
            post_message(self, WM_USER + 33, 0, 0);
            post_message(self, WM_USER + 33, 0, 0);
        }
        return std::optional<LResult>();
    });
    post_message(w, WM_USER + 1, 0, 0);
    Message m;
    ASSERT_EQ(get_message(m), 1);
    dispatch_message(m);
    const std::vector<std::string> expected = {"open 1", "open 2", "timer at depth 2", "close 2", "close 1"};
    EXPECT_EQ(trace, expected);
}

TEST_F(MessageQueueTest, RepeatingTimerIsCoalescedAndStopsWhenKilled) {
    const WindowId w = make_top();
    ASSERT_EQ(set_timer(w, 42, 100), 42u);
    Message m;
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Keep));
    // Only one message results from the ten periods, so a slow reader is not flooded. It is
    // retrieved at 1000 ms, which makes the next one due at 1100: not at 1099, but 1 ms later.
    Clock::advance(1000);  // ten periods pass while nobody looks
    ASSERT_TRUE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Remove));
    EXPECT_EQ(m.wparam, 42u);
    EXPECT_EQ(m.window, w);
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Remove));
    Clock::advance(99);
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Remove));
    Clock::advance(1);  // the next period counts from the one retrieved
    EXPECT_TRUE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Remove));
    EXPECT_TRUE(kill_timer(w, 42));
    // The second kill finds no such timer and says so.
    EXPECT_FALSE(kill_timer(w, 42));
    Clock::advance(1000);
    EXPECT_FALSE(peek_message(m, kNoWindow, WM_TIMER, WM_TIMER, PeekMode::Remove));
}

TEST_F(MessageQueueTest, TimersComeEarliestFirstAndShortPeriodsAreRaised) {
    const WindowId w = make_top();
    set_timer(w, 2, 30);
    set_timer(w, 1, 0);  // raised to 10 ms
    set_timer(w, 3, 20);
    Clock::advance(9);
    Message m;
    EXPECT_FALSE(peek_message(m, w, WM_TIMER, WM_TIMER, PeekMode::Remove));
    // Now at 109 ms all three are overdue, having first come due at 10, 20 and 30 ms for ids 1, 3
    // and 2. Id 1 must not come back ahead of the others, although several of its periods have
    // passed.
    Clock::advance(100);
    std::vector<WParam> ids;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(peek_message(m, w, WM_TIMER, WM_TIMER, PeekMode::Remove));
        ids.push_back(m.wparam);
    }
    EXPECT_EQ(ids, (std::vector<WParam>{1, 3, 2}));
    // A timer for a window that does not exist is refused with 0.
    EXPECT_EQ(set_timer(WindowId{999999}, 1, 10), 0u);
}

TEST_F(MessageQueueTest, DestroyedWindowsDropTheirMessagesAndTimersAndIdsAreNeverReused) {
    std::set<uint32_t> ids;
    for (int i = 0; i < 20; ++i) {
        const WindowId w = make_top();
        EXPECT_TRUE(ids.insert(w.value).second) << "id " << w.value << " came twice";
        post_message(w, WM_USER, 0, 0);
        // Left unkilled on purpose, as is the post above: destroying the window has to clear both.
        // The advance after the loop would make any surviving 10 ms timer due.
        set_timer(w, 1, 10);
        destroy_window(w);
        EXPECT_FALSE(is_window(w));
        EXPECT_FALSE(post_message(w, WM_USER, 0, 0));
        EXPECT_EQ(send_message(w, WM_USER, 0, 0), 0);
    }
    Clock::advance(100);
    Message m;
    EXPECT_FALSE(peek_message(m, kNoWindow, 0, 0, PeekMode::Remove));
}

TEST_F(MessageQueueTest, ThreadMessagesAndQuit) {
    post_thread_message(current_queue(), WM_USER + 7, 3, 4);
    post_quit_message(9);
    Message m;
    ASSERT_EQ(get_message(m), 1);
    EXPECT_EQ(m.message, WM_USER + 7);
    // A message posted to the thread carries no window.
    EXPECT_FALSE(m.window);
    // The quit comes after the message posted before it, ends the loop with 0 and carries the exit
    // code 9 in wparam.
    ASSERT_EQ(get_message(m), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wparam, 9u);
    EXPECT_FALSE(post_thread_message(0, WM_USER, 0, 0));
}

// A thread asleep in get_message wakes for a post from another thread and for a manual advance that
// makes its timer due.
TEST_F(MessageQueueTest, BlockedGetWakesForPostsAndForClockAdvances) {
    std::atomic<uint32_t> worker_window{0};
    std::atomic<int> phase{0};
    std::thread worker([&] {
        register_class({"WakeTestClass", {}, 0});
        CreateParams p;
        p.class_name = "WakeTestClass";
        p.message_only = true;
        const WindowId w = create_window(p);
        set_timer(w, 5, 1000);
        // Published after the timer is set, so the later advance of 1000 ms is certain to reach
        // its due time.
        worker_window = w.value;
        Message m;
        EXPECT_EQ(get_message(m), 1);
        EXPECT_EQ(m.message, WM_USER + 3);
        phase = 1;
        EXPECT_EQ(get_message(m), 1);
        EXPECT_EQ(m.message, WM_TIMER);
        destroy_window(w);
    });
    while (worker_window == 0) {
        std::this_thread::yield();
    }
    post_message(WindowId{worker_window}, WM_USER + 3, 0, 0);
    // The clock must not move before the first get has returned. The advance may then come just
    // before or during the second get, and the timer has to end it in both cases.
    while (phase == 0) {
        std::this_thread::yield();
    }
    Clock::advance(1000);
    worker.join();
}

// With the real clock a waiting get sleeps until the timer is due (no test of accuracy: see bench/).
TEST_F(MessageQueueTest, RealClockTimerEndsAWait) {
    Clock::use_real();
    const WindowId w = make_top();
    // Read before the timer is set: the period counts from the set, which may fall in the next millisecond.
    const uint64_t start = Clock::now_ms();
    set_timer(w, 1, 20);
    Message m;
    ASSERT_EQ(get_message(m, w, WM_TIMER, WM_TIMER), 1);
    // Only a lower bound is checked, since a busy machine may wake the thread late.
    EXPECT_GE(Clock::now_ms() - start, 20u);
    kill_timer(w, 1);
}

// A quit is returned whatever the filter, so a filtered wait cannot sleep through it.
TEST_F(MessageQueueTest, QuitEndsAFilteredGet) {
    const WindowId w = make_top();
    // Lies outside the filter, so the get must pass over it and leave it queued for the unfiltered
    // peek.
    post_message(w, WM_USER + 1, 0, 0);
    post_quit_message(0);
    Message m;
    EXPECT_EQ(get_message(m, w, WM_USER + 5, WM_USER + 5), 0);
    EXPECT_TRUE(peek_message(m, kNoWindow, 0, 0, PeekMode::Remove));
    EXPECT_EQ(m.message, WM_USER + 1);
}

}  // namespace
}  // namespace device::testing
