/*
 * Blocks SIGINT and SIGTERM, then collects them with sigwait on a thread of its own and passes
 * them to the callback until the destructor wakes and joins that thread.
 */
#include "device/system/closing_signals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace device {
namespace {

sigset_t closing_set() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

std::atomic<bool> g_ending{false};

}  // namespace

ClosingSignals::ClosingSignals(std::function<void(int)> on_signal) : m_on_signal(std::move(on_signal)) {
    const sigset_t set = closing_set();
    // Done before the thread starts, so that it inherits the mask; sigwait needs its signals
    // blocked.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    g_ending = false;
    m_thread = std::thread([this] { wait(); });
}

ClosingSignals::~ClosingSignals() {
    // Set before the wake-up signal, so wait() returns instead of reporting that SIGTERM to the
    // callback.
    g_ending = true;
    pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
}

void ClosingSignals::wait() {
    const sigset_t set = closing_set();
    for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || g_ending.load()) {
            return;
        }
        m_on_signal(signal);
    }
}

}  // namespace device
