#pragma once
// Base of every worker thread (player, recorder, recording queue, conversion and beam workers): a
// subclass supplies `run`, the owner starts it, asks it to stop and joins it.
//
// Contract:
//  - `start`, `join`, `resume`, `request_stop` and `set_priority` belong to the owner thread; `suspend`
//    and `is_stop_requested` to the worker itself.
//  - Once `run` has returned the object holds no thread: `join` returns at once and `start` may run the
//    body again. `start` on a running object is refused.
//  - Stopping is cooperative: `request_stop` (plus waking the body where it waits), then `join`.
//  - Parking: the worker calls `suspend` on itself and sleeps until the owner calls `resume`. A `resume`
//    that arrives before the worker parks is kept as a wake token, so no wake-up is ever lost.
//  - The owner joins before destroying the object. As a safety net a destructor that finds the body
//    still running asks it to stop, wakes it and waits for it (never detaches a thread that would run
//    on a destroyed object); it says so through the device diagnostics, as this is the owner's fault. The
//    subclass part is gone by then, so this only saves bodies that end on the stop flag without touching
//    their members.
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "device/thread/native_thread.h"
#include "foundation/nocopy.h"

namespace liba {

class Thread : public Nocopy {
  public:
    // What `suspend` and `resume` return when the call cannot be carried out (all bits set).
    static constexpr unsigned failed_count = 0xFFFFFFFFu;

    Thread() = default;
    virtual ~Thread();

    bool start();
    void join();
    // Levels -2 (lowest) to +2 (highest), clamped; the handheld's priorities 5 to 1. False when no
    // thread is held or the system refuses (raising above normal needs privileges on Linux).
    bool set_priority(int level);
    // The handheld priority (1..5) of the running thread, 0 when none is held.
    int priority() const;

    // Parks the calling worker until `resume`; returns its previous suspend count, 0. Called by any
    // other thread it does nothing and returns failed_count.
    unsigned suspend();
    // Wakes the parked worker, or leaves a wake token for its next `suspend`; returns 1 when it was
    // parked, else 0; failed_count when no thread is held.
    unsigned resume();

    void request_stop() { m_stop.store(true); }
    bool is_stop_requested() const { return m_stop.load(); }
    // True between a successful `start` and the return of `run`.
    bool is_running() const { return m_thread.is_held(); }

    // Maps a level to the handheld's priority: -2 -> 5 ... 0 -> 3 ... +2 -> 1.
    static int platform_priority(int level);

  protected:
    // The thread body.
    virtual void run() = 0;

  private:
    void body();

    device::NativeThread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_park_mutex;
    std::condition_variable m_park_wake;
    bool m_parked = false;
    bool m_wake_token = false;
};

}  // namespace liba
