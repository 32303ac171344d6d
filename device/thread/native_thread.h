#pragma once
// One joinable system thread, as the handheld's thread handle stood for it.
//
// `start` runs a body on a new thread and returns once that thread has published its kernel thread id,
// so the priority can be set at once. When the body returns the thread counts as finished: `is_held`
// turns false although the system thread may still be exiting; the next `start` or `join` reaps it.
// Priorities are the handheld's levels 1 (highest) to 5 (lowest), carried out as nice values of the
// thread (-10, -5, 0, +5, +10, through setpriority on its tid). Raising a thread above 0 needs
// CAP_SYS_NICE; without it `set_priority` fails and the thread keeps its priority.
//
// Threads: every member except `is_current` is for the owning thread only.
#include <sys/types.h>

#include <functional>
#include <memory>

namespace device {

class NativeThread {
  public:
    // Handheld priorities: 1 highest ... 3 normal ... 5 lowest.
    static constexpr int highest_priority = 1;
    static constexpr int normal_priority = 3;
    static constexpr int lowest_priority = 5;

    NativeThread();
    // A finished thread is reaped; one that still runs is detached (its owner failed to join it).
    ~NativeThread();
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // False without effect while a body runs, or when the system refuses a thread.
    bool start(std::function<void()> body);
    // Started and its body has not returned yet.
    bool is_held() const;
    // Waits for the body and reaps the thread; returns at once when none was started.
    void join();
    // True on the thread itself while its body runs.
    bool is_current() const;
    // Lets a still-running thread go without waiting (last resort when an owner cannot join).
    void detach();

    // Kernel thread id of the held thread, 0 when none.
    pid_t tid() const;
    bool set_priority(int priority);
    // The held thread's priority read back from its nice value, 0 when none is held.
    int priority() const;

    // Shared between the owner and the running body (opaque outside the implementation).
    struct State;

  private:
    std::shared_ptr<State> m_state;
};

// Nice value for a handheld priority (clamped to 1..5) and back (nearest level).
int nice_of_priority(int priority);
int priority_of_nice(int nice);

// Kernel thread id of the calling thread.
pid_t current_thread_id();

}  // namespace device
