#pragma once
// A hash of bytes that stays the same across builds and runs (FNV-1a, 64 bits), unlike std::hash: for
// names made from a path that must be found again later (a timer unit, a desktop entry).
#include <cstdint>
#include <string_view>

namespace device {

inline uint64_t stable_hash(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : bytes) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

}  // namespace device
