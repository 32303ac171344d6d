#pragma once
// The memory status the handheld reports: how much physical memory is free for new allocations.
// On Linux that is the kernel's MemAvailable estimate. Tests put a value of their own in its place.
#include <cstdint>
#include <optional>

namespace device {

// Available physical memory in bytes (the injected value while one is set).
uint64_t available_physical_memory();
// Replaces the answer of `available_physical_memory` until reset with std::nullopt. Safe from any thread.
void set_available_physical_memory(std::optional<uint64_t> bytes);

// The same answer for a caller that asks often (the recording queue, for every block): the system is
// read at most once per `max_age` of the device clock, and the last reading answers in between. An
// injected value answers at once. One object serves one thread at a time.
class RecentMemoryStatus {
  public:
    explicit RecentMemoryStatus(uint64_t max_age_ms = 1000) : m_max_age_ms(max_age_ms) {}
    uint64_t available();
    // How many times this object has read the system.
    int readings() const { return m_readings; }

  private:
    uint64_t m_max_age_ms;
    uint64_t m_read_at_ms = 0;
    uint64_t m_value = 0;
    int m_readings = 0;
};

}  // namespace device
