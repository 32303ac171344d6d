#pragma once
// Active objects: an asynchronous request of the UI thread. `set_active` marks the object when its
// request starts; whoever finishes the request calls `complete` (from any thread), which posts the
// completion to the scheduler's hidden window; the UI thread's running message loop then calls `run`.
// `cancel` asks the object to finish at once (`DoCancel`, which must end with `complete`) and waits for
// that completion without calling `run`.
//
// At most one completion of an object is ever in flight: a second `complete` before the first has been
// taken adds nothing. Timers rely on this: one stopped while its expiry is already posted must not leave
// a stray completion behind.
#include <atomic>

class CActiveScheduler;

class CActive {
  public:
    CActive() = default;
    // Destroying an object that is still active ends the process through the fatal-error reporter.
    virtual ~CActive();
    CActive(const CActive&) = delete;
    CActive& operator=(const CActive&) = delete;

    bool is_active() const { return m_active.load(); }
    void set_active();
    void cancel();    // nothing when not active
    bool complete();  // any thread; the result of posting the completion

  protected:
    // Called on the UI thread once the request has completed; may start a new request.
    virtual void run() = 0;
    // Makes a pending request complete at once; must end with `complete`.
    virtual void DoCancel() = 0;

  private:
    friend class CActiveScheduler;
    // Read by `complete` on worker threads, so atomic.
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_completion_posted{false};
};
