// Posting and sending between threads: each window's procedure runs on its own thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "device/window/message_queue.h"
#include "device/window/window.h"

namespace device {
namespace {

// A thread with one message-only window and a loop that runs until WM_QUIT, calling `on_message`.
class LoopThread {
  public:
    using OnMessage = std::function<LResult(WindowId, uint32_t, WParam, LParam)>;

    // Returns only once the new thread has made its window, so window() can be used straight away.
    // The handler is stored before the thread starts, because that thread may call it from then
    // on.
    explicit LoopThread(OnMessage on_message) : m_on_message(std::move(on_message)) {
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a notify that came before the wait began as well as spurious
        // wake-ups. run() writes m_queue and m_window under this mutex, so both can be read
        // without it from here on.
        m_ready.wait(lock, [this] { return m_window.value != 0; });
    }
    // Posts to the thread's queue, then joins, so no handler call is still running afterwards.
    // Whatever a handler captures by reference must therefore be declared before the LoopThread.
    ~LoopThread() {
        post_thread_message(m_queue, WM_QUIT_REQUEST, 0, 0);
        m_thread.join();
    }
    WindowId window() const { return m_window; }
    std::thread::id id() const { return m_thread.get_id(); }

    static constexpr uint32_t WM_QUIT_REQUEST = WM_USER + 99;

  private:
    void run() {
        // Shared by all instances, so that each registers a class name of its own, such as
        // LoopThreadClass1 and then LoopThreadClass2. The registered procedure captures this and
        // would be wrong for another instance.
        static std::atomic<int> counter{0};
        const std::string name = "LoopThreadClass" + std::to_string(++counter);
        register_class(
            {name,
             [this](WindowId w, uint32_t m, WParam wp, LParam lp) { return m_on_message(w, m, wp, lp); }, 0});
        CreateParams p;
        p.class_name = name;
        p.message_only = true;
        const WindowId w = create_window(p);
        {
            // The constructor waits on m_window alone, so m_queue must also be set by the time
            // this lock is released.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_queue = current_queue();
            m_window = w;
        }
        m_ready.notify_all();
        Message m;
        // A quit (0) or a failure (-1) ends the loop too. The quit request is caught before
        // dispatch, as it was posted to the thread and has no window to go to.
        while (get_message(m) == 1) {
            if (m.message == WM_QUIT_REQUEST) {
                break;
            }
            dispatch_message(m);
        }
        destroy_window(w);
    }

    OnMessage m_on_message;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    WindowId m_window;
    QueueId m_queue = 0;
    std::thread m_thread;
};

TEST(CrossThread, SendRunsOnTheOwnersThreadAndReturnsItsAnswer) {
    std::atomic<bool> on_owner{false};
    std::thread::id owner;
    LoopThread loop([&](WindowId, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_USER + 1) {
            on_owner = std::this_thread::get_id() == owner;
            return static_cast<LResult>(wp) + lp;
        }
        return 0;
    });
    // Written before WM_USER + 1 is sent and read only while that message is handled, so the two
    // threads do not touch it at once.
    owner = loop.id();
    EXPECT_EQ(send_message(loop.window(), WM_USER + 1, 40, 2), 42);
    EXPECT_TRUE(on_owner);
}

// Thread A sends to B, and B's procedure sends back to A while A waits: A answers, nobody deadlocks.
TEST(CrossThread, SendersAnswerSendsMadeToThemWhileTheyWait) {
    register_class({"CrossThreadMain",
                    [](WindowId, uint32_t m, WParam wp, LParam) -> LResult {
                        return m == WM_USER + 2 ? static_cast<LResult>(wp) * 10 : 0;
                    },
                    0});
    CreateParams p;
    p.class_name = "CrossThreadMain";
    p.message_only = true;
    const WindowId mine = create_window(p);
    LoopThread loop([&](WindowId, uint32_t m, WParam wp, LParam) -> LResult {
        if (m == WM_USER + 1) {
            return send_message(mine, WM_USER + 2, wp + 1, 0) + 1;
        }
        return 0;
    });
    // The 4 reaches the loop thread, which sends 5 back; this thread, still inside its own send,
    // answers 50, and the loop thread adds 1 to make 51.
    EXPECT_EQ(send_message(loop.window(), WM_USER + 1, 4, 0), 51);
    destroy_window(mine);
}

// A thread waiting in a get filtered to one window and one message still answers sends to its other
// windows, and the filter keeps everything else queued.
TEST(CrossThread, AFilteredWaitAnswersSends) {
    register_class({"CrossThreadFiltered",
                    [](WindowId, uint32_t m, WParam, LParam) -> LResult { return m == WM_USER + 2 ? 8 : 0; },
                    0});
    CreateParams p;
    p.class_name = "CrossThreadFiltered";
    p.message_only = true;
    const WindowId waiting = create_window(p);
    const WindowId other = create_window(p);
    // Matches neither the window nor the message of the filter below, so it must still be queued
    // after the wait.
    post_message(other, WM_USER + 7, 0, 0);
    std::thread worker([&] {
        EXPECT_EQ(send_message(other, WM_USER + 2, 0, 0), 8);
        // Posted only after the send has returned, so the get below cannot end unless the waiting
        // thread answered that send first.
        post_message(waiting, WM_USER + 5, 0, 0);
    });
    Message m;
    ASSERT_EQ(get_message(m, waiting, WM_USER + 5, WM_USER + 5), 1);
    worker.join();
    ASSERT_TRUE(peek_message(m, kNoWindow, 0, 0, PeekMode::Remove));
    EXPECT_EQ(m.message, WM_USER + 7);
    destroy_window(waiting);
    destroy_window(other);
}

TEST(CrossThread, PostsFromManyThreadsArriveInOrderPerSender) {
    std::mutex mutex;
    std::vector<std::pair<int, int>> got;
    std::atomic<int> count{0};
    LoopThread loop([&](WindowId, uint32_t m, WParam wp, LParam lp) -> LResult {
        if (m == WM_USER + 1) {
            std::lock_guard<std::mutex> guard(mutex);
            got.emplace_back(static_cast<int>(wp), static_cast<int>(lp));
            // Raised after the pair is stored, so a count of 2000 means that every pair is in the
            // vector.
            ++count;
        }
        return 0;
    });
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // The sender number is captured by value because the loop changes it while the threads
        // run.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_TRUE(post_message(loop.window(), WM_USER + 1, t, i));
            }
        });
    }
    for (auto& t : posters) {
        t.join();
    }
    send_message(loop.window(), WM_NULL, 0, 0);  // posts are all in before this send is answered...
    while (count < kThreads * kEach) {           // ...but are served after it
        std::this_thread::yield();
    }
    std::lock_guard<std::mutex> guard(mutex);
    // Holds the number due next from each sender. Senders may interleave, so (0,0), (1,0), (0,1)
    // passes, while (0,1) ahead of (0,0) fails.
    std::vector<int> next(kThreads, 0);
    for (auto [t, i] : got) {
        EXPECT_EQ(i, next[t]) << "sender " << t;
        next[t] = i + 1;
    }
}

TEST(CrossThread, SendToAWindowWhoseThreadEndedAnswersZero) {
    WindowId gone;
    {
        // Leaving the block joins the thread, which destroys its window on the way out, so the id
        // is certain to be dead below. The 7 tells a live answer from the 0 of a dead window.
        LoopThread loop([](WindowId, uint32_t, WParam, LParam) -> LResult { return 7; });
        gone = loop.window();
        EXPECT_EQ(send_message(gone, WM_USER, 0, 0), 7);
    }
    EXPECT_FALSE(is_window(gone));
    EXPECT_EQ(send_message(gone, WM_USER, 0, 0), 0);
    EXPECT_FALSE(post_message(gone, WM_USER, 0, 0));
}

}  // namespace
}  // namespace device
