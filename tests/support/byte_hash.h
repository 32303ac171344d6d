#pragma once
// A 64-bit FNV-1a hash of a byte string, for tests that pin a whole output (a stream, a file) by its bytes.
#include <cstdint>
#include <vector>

namespace testing_support {

inline uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

}  // namespace testing_support
