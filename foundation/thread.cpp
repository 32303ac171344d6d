/*
 * Runs a subclass's `run` on a native thread and lets that worker park until its owner wakes it.
 * `start` clears the stop flag and any leftover wake token, then launches `body`. `suspend` and
 * `resume` meet under one mutex, where a token set early waits for the next park. The destructor
 * stops, wakes and joins, in that order.
 */
#include "foundation/thread.h"

#include <algorithm>
#include "device/base/diagnostics.h"
#include "foundation/com_scope.h"

namespace liba {

Thread::~Thread() {
    if (!m_thread.is_held()) {
        return;
    }
    if (m_thread.is_current()) {
        // The body destroys its own object: nobody is left to wait for it.
        m_thread.detach();
        return;
    }
    device::diagnostic("liba::Thread destroyed while its body still runs; stopping and joining it");
    request_stop();
    // Comes after the stop request, so a parked body wakes to find the flag set; left parked, it
    // would never let the join return.
    resume();
    m_thread.join();
}

bool Thread::start() {
    if (m_thread.is_held()) {
        return false;
    }
    m_stop.store(false);
    {
        std::lock_guard<std::mutex> lock(m_park_mutex);
        m_wake_token = false;
        m_parked = false;
    }
    return m_thread.start([this] { body(); });
}

void Thread::body() {
    [[maybe_unused]] ComScope com;
    run();
}

void Thread::join() {
    m_thread.join();
}

int Thread::platform_priority(int level) {
    return 3 - std::clamp(level, -2, 2);
}

bool Thread::set_priority(int level) {
    return m_thread.set_priority(platform_priority(level));
}

int Thread::priority() const {
    return m_thread.priority();
}

unsigned Thread::suspend() {
    if (!m_thread.is_current()) {
        return failed_count;
    }
    std::unique_lock<std::mutex> lock(m_park_mutex);
    m_parked = true;
    // The predicate ignores spurious wake-ups and passes at once when a token is waiting.
    m_park_wake.wait(lock, [this] { return m_wake_token; });
    m_wake_token = false;
    m_parked = false;
    return 0;
}

unsigned Thread::resume() {
    if (!m_thread.is_held()) {
        return failed_count;
    }
    std::lock_guard<std::mutex> lock(m_park_mutex);
    // Counted as the handheld would: a parked worker not yet woken has a suspend count of 1.
    const unsigned previous = (m_parked && !m_wake_token) ? 1u : 0u;
    m_wake_token = true;
    m_park_wake.notify_one();
    return previous;
}

}  // namespace liba
