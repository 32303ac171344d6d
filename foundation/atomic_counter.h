#pragma once
// Interlocked increment and decrement of a shared counter, as the handheld's Interlocked calls: each is
// one indivisible step and a full barrier, and each returns the new value. Any thread may call them on
// the same counter; plain reads of it must go through `atomic_read`.
#include <atomic>

namespace liba {

inline long atomic_increment(long& value) {
    return std::atomic_ref<long>(value).fetch_add(1) + 1;
}

inline long atomic_decrement(long& value) {
    return std::atomic_ref<long>(value).fetch_sub(1) - 1;
}

// The counter's current value, ordered after every change that other threads made before it.
inline long atomic_read(long& value) {
    return std::atomic_ref<long>(value).load(std::memory_order_acquire);
}

}  // namespace liba
