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

}  // namespace device
