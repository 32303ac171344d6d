/*
 * Records ordered pairs of device numbers in a small list under a mutex, with an atomic flag that
 * mirrors whether the list holds anything, so lookups skip the lock while it is empty.
 */
#include "device/system/kernel_copy_refusals.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace device {
namespace {

std::mutex g_mutex;
std::vector<std::pair<uint64_t, uint64_t>> g_refused;  // under g_mutex; a handful at most
std::atomic<bool> g_any{false};

}  // namespace

bool kernel_copy_refused(uint64_t from_device, uint64_t to_device) {
    if (!g_any.load()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return std::find(g_refused.begin(), g_refused.end(), std::make_pair(from_device, to_device)) !=
           g_refused.end();
}

void remember_kernel_copy_refusal(uint64_t from_device, uint64_t to_device) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Direction counts: a refusal from 1 to 2 says nothing about 2 to 1.
    const auto pair = std::make_pair(from_device, to_device);
    if (std::find(g_refused.begin(), g_refused.end(), pair) == g_refused.end()) {
        g_refused.push_back(pair);
    }
    // Raised only once the pair is in the list.
    g_any = true;
}

bool any_kernel_copy_refusal() {
    return g_any.load();
}

void forget_kernel_copy_refusals() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_refused.clear();
    g_any = false;
}

}  // namespace device
