/*
 * Answers time questions from CLOCK_MONOTONIC or from a counter moved by hand, picked by an atomic
 * flag at each reading. The tick count is cut from the same reading, so both scales move together.
 * An advance moves the counter first and then runs the listeners without holding their lock, so
 * they see the new time and may register or remove others.
 */
#include "device/base/clock.h"

#include <time.h>

#include <atomic>
#include <map>
#include <mutex>

namespace device {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<uint64_t> g_manual_ms{0};
std::atomic<uint32_t> g_tick_offset{0};

struct Listeners {
    std::mutex mutex;
    std::map<int, std::function<void()>> by_id;
    int next_id = 1;
};

Listeners& listeners() {
    static Listeners instance;
    return instance;
}

uint64_t monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

uint64_t Clock::now_ms() {
    return g_manual.load() ? g_manual_ms.load() : monotonic_ms();
}

uint32_t Clock::tick_count() {
    // The sum wraps modulo 2^32: an offset of 0xFFFFFF00 at 0x200 ms gives 0x100.
    return static_cast<uint32_t>(now_ms()) + g_tick_offset.load();
}

void Clock::set_tick_offset(uint32_t offset) {
    g_tick_offset = offset;
}

void Clock::use_manual(uint64_t start_ms) {
    // The time is stored before the flag, so a thread that sees manual mode also sees the new
    // start.
    g_manual_ms = start_ms;
    g_manual = true;
}

void Clock::use_real() {
    g_manual = false;
}

bool Clock::is_manual() {
    return g_manual.load();
}

void Clock::advance(uint64_t ms) {
    if (!g_manual.load()) {
        return;
    }
    g_manual_ms += ms;
    // Copy the listeners first: one of them may add or remove listeners while it runs.
    std::map<int, std::function<void()>> copy;
    {
        std::lock_guard<std::mutex> lock(listeners().mutex);
        copy = listeners().by_id;
    }
    // Runs in order of id, which is the order of registration. A listener removed during this
    // round is still called from the copy.
    for (auto& [id, listener] : copy) {
        listener();
    }
}

int Clock::add_advance_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(listeners().mutex);
    const int id = listeners().next_id++;
    listeners().by_id.emplace(id, std::move(listener));
    return id;
}

void Clock::remove_advance_listener(int id) {
    std::lock_guard<std::mutex> lock(listeners().mutex);
    listeners().by_id.erase(id);
}

}  // namespace device
