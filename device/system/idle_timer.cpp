/*
 * Counts resets in one relaxed atomic, since the count orders no other memory between threads.
 */
#include "device/system/idle_timer.h"

#include <atomic>

namespace device {

namespace {
std::atomic<uint64_t> g_resets{0};
}

void reset_system_idle_timer() {
    g_resets.fetch_add(1, std::memory_order_relaxed);
}

uint64_t system_idle_timer_resets() {
    return g_resets.load(std::memory_order_relaxed);
}

}  // namespace device
