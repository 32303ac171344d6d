#pragma once
// A re-entrant lock: the thread that holds it may enter again, and each `enter` needs its `leave`.
// Every audio object, the log and the document guard their state with one, through `liba::Lock`.
//
// The section knows its owner and depth, so misuse stays defined: a `leave` by a thread that does not
// hold it is ignored, and destroying a section that the destroying thread still holds releases every
// level first (with a line in the device diagnostics, as it points at a caller's mistake). Destroying one
// that another thread holds waits until that thread leaves.
#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/nocopy.h"

namespace liba {

class CriticalSection : public Nocopy {
  public:
    CriticalSection() = default;
    ~CriticalSection();

    void enter();
    void leave();
    // True on the thread that holds the section (for checks in callers' own invariants).
    bool is_held_by_current_thread() const;
    // How many times the holding thread has entered it; meaningful only on that thread.
    int depth() const { return m_depth; }

  private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // written only by the holder
};

}  // namespace liba
