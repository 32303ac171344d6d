#pragma once
// The piecewise-linear power 3/4 of the quantiser.
#include <cstdint>

struct Mp3PowerLine {
    uint64_t slope;
    uint64_t intercept;
};

// Line r covers magnitudes from 4^r (0 for r = 0) to below 4^(r + 1): (v x slope + intercept) >> 14
// approximates 256 x v^(3/4). Ranges 0 to 15 reach 2^32 (decoder value 1.0); 16 and 17 carry loud lines up
// to 2^36 so that tones near full scale are not clipped.
constexpr int kMp3PowerLineCount = 18;
extern const Mp3PowerLine kMp3PowerLines[kMp3PowerLineCount];

// Magnitudes at or above this are coded as if they were this.
constexpr uint64_t kMp3PowerCap = uint64_t{1} << 36;
