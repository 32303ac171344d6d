#include "foundation/event.h"

#include <chrono>

namespace liba {

void Event::set() {
    // Notified under the lock: a waiter that returns may destroy the event at once, and by then this
    // call no longer touches it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_changed.notify_all();
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
}

unsigned Event::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_signalled; });
    return wait_object_0;
}

unsigned Event::wait_for(unsigned milliseconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool signalled =
        m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_signalled; });
    return signalled ? wait_object_0 : wait_timeout;
}

bool Event::is_set() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_signalled;
}

}  // namespace liba
