/*
 * A recursive mutex does the locking; the owner id and depth kept beside it let a thread find out
 * whether it is the holder before it unlocks.
 */
#include "foundation/critical_section.h"

#include <string>

#include "device/base/diagnostics.h"

namespace liba {

CriticalSection::~CriticalSection() {
    if (is_held_by_current_thread()) {
        device::diagnostic("CriticalSection destroyed while held " + std::to_string(m_depth) +
                           " time(s) by its thread");
        while (m_depth > 0) {
            leave();
        }
        return;
    }
    // Another holder, if any, finishes its guarded step before the mutex goes away.
    m_mutex.lock();
    m_mutex.unlock();
}

void CriticalSection::enter() {
    m_mutex.lock();
    if (m_depth == 0) {
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    ++m_depth;
}

void CriticalSection::leave() {
    if (!is_held_by_current_thread()) {
        return;
    }
    // The owner is cleared before the unlock, since afterwards another thread may have stored its
    // own id, which a late clear would wipe out.
    if (--m_depth == 0) {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
    }
    m_mutex.unlock();
}

bool CriticalSection::is_held_by_current_thread() const {
    // Relaxed order is enough: a thread can find its own id here only if it stored it itself.
    return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace liba
