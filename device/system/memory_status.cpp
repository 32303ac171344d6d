/*
 * Answers how much memory is available. An injected value wins over the kernel's figures, and both
 * the free function and the class look at it first. The class otherwise reuses its last reading
 * until that is too old.
 */
#include "device/system/memory_status.h"

#include <sys/sysinfo.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "device/base/clock.h"

namespace device {
namespace {

// A marker other than 0, so that a test can inject 0 bytes.
constexpr uint64_t kNotInjected = UINT64_MAX;
std::atomic<uint64_t> g_injected{kNotInjected};

// MemAvailable from /proc/meminfo; 0 when the line is missing.
uint64_t read_mem_available() {
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (file == nullptr) {
        return 0;
    }
    char line[256];
    uint64_t kib = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long value = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &value) == 1) {
            kib = value;
            break;
        }
    }
    std::fclose(file);
    return kib * 1024;
}

uint64_t system_available_memory() {
    const uint64_t available = read_mem_available();
    if (available != 0) {
        return available;
    }
    // Reached when the first reading gives 0; counts free memory alone, in units of mem_unit
    // bytes.
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        return static_cast<uint64_t>(info.freeram) * info.mem_unit;
    }
    return 0;
}

}  // namespace

uint64_t available_physical_memory() {
    const uint64_t injected = g_injected.load();
    return injected != kNotInjected ? injected : system_available_memory();
}

uint64_t RecentMemoryStatus::available() {
    const uint64_t injected = g_injected.load();
    if (injected != kNotInjected) {
        return injected;
    }
    const uint64_t now = Clock::now_ms();
    // The first call must read, whatever the clock says; with an age of 1000, a reading at 5000
    // serves until 5999.
    if (m_readings == 0 || now - m_read_at_ms >= m_max_age_ms) {
        m_value = system_available_memory();
        m_read_at_ms = now;
        ++m_readings;
    }
    return m_value;
}

void set_available_physical_memory(std::optional<uint64_t> bytes) {
    g_injected = bytes.value_or(kNotInjected);
}

}  // namespace device
