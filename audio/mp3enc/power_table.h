#pragma once
// The power 3/4 of the quantiser as chords: the encoder quantises |xr|^(3/4) because the decoder raises
// values to 4/3 (ISO/IEC 11172-3, clause 2.4.3.4.7).
//
// The magnitude range is cut into segments of an eighth of an octave: for v with its highest set bit at m,
// segment 8m + j covers [2^m (1 + j/8), 2^m (1 + (j+1)/8)). On each segment (v x slope + intercept) >> 14
// is the chord of 2^22 x v^(3/4) through the segment's end points, slope and intercept truncated toward
// zero. The chord of so short a segment stays within 0.05 % of the power; chords over whole factors of 4
// would be up to 4 % low, a distortion of about -27 dB at any bit rate.
#include <cstdint>

constexpr int kMp3PowerExactBelow = 16;  // magnitudes 0 to 15 are looked up exactly
constexpr int kMp3PowerTopBit = 36;      // magnitudes of 2^36 (16.0 in decoder terms) and more are capped
constexpr uint64_t kMp3PowerCap = uint64_t{1} << kMp3PowerTopBit;

struct Mp3PowerSegment {
    uint64_t slope = 0;
    uint64_t intercept = 0;
};

struct Mp3PowerTable {
    uint64_t exact[kMp3PowerExactBelow] = {};            // round(256 x v^(3/4))
    Mp3PowerSegment segments[8 * kMp3PowerTopBit] = {};  // index 8m + j
};

// Built once per process from the formula (set-up only; thread-safe).
const Mp3PowerTable& mp3_power_table();

// 256 x v^(3/4) by the table; one multiplication.
inline uint64_t mp3_power(const Mp3PowerTable& table, uint64_t v) {
    if (v < kMp3PowerExactBelow) {
        return table.exact[v];  // 0 stays 0, so silence stays silent at any gain
    }
    if (v >= kMp3PowerCap) {
        v = kMp3PowerCap - 1;
    }
    const int top = 63 - __builtin_clzll(v);
    const Mp3PowerSegment& segment = table.segments[8 * top + static_cast<int>((v >> (top - 3)) & 7)];
    return (v * segment.slope + segment.intercept) >> 14;
}
