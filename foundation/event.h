#pragma once
// A manual-reset event, created not signalled: once `set` it stays signalled, releasing every waiter
// and every later `wait` at once, until `reset`. The player thread waits on these. Any thread may call
// any member; the event must outlive its waiters.
#include <condition_variable>
#include <mutex>

#include "foundation/nocopy.h"

namespace liba {

class Event : public Nocopy {
  public:
    // The handheld's wait results.
    static constexpr unsigned wait_object_0 = 0;
    static constexpr unsigned wait_timeout = 258;

    Event() = default;
    ~Event() = default;

    void set();
    void reset();
    // Waits without time limit; returns wait_object_0.
    unsigned wait();
    // Waits at most the given milliseconds of real time; wait_object_0 or wait_timeout.
    unsigned wait_for(unsigned milliseconds);
    bool is_set() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

}  // namespace liba
