#pragma once
// Fixed-point formats of the encoder's per-frame path. Everything is signed 64-bit integer arithmetic;
// products are formed in 64 bits and shifted right once (arithmetic shift, C++20), optionally rounded.
//
// - Samples: signed 16-bit, full scale 32768 = 1.0.
// - Subband samples and spectral lines: signed 64-bit, value v stands for v / 2^32 (full scale 1.0 = 2^32).
//   Lines of loud tones reach about 1.3 x 2^32, mid of a centred stereo tone about 1.8 x 2^32.
// - Q14 coefficients (step 2^-14, range -2 to 2): alias-reduction factors and the mid/side factor.
// - Q20 coefficients (step 2^-20, range -2 to 2): the analysis matrixing and the long-block MDCT. They are
//   finer than Q14 so the transform adds no audible error; the bounds above keep every sum below 2^58.
#include <cstdint>

namespace mp3fixed {

constexpr int kQ14 = 14;
constexpr int kQ20 = 20;
constexpr int64_t kQ14One = int64_t{1} << kQ14;
constexpr int64_t kQ20One = int64_t{1} << kQ20;

// a x c >> shift without rounding (truncates toward minus infinity), as the Q14 rules of the engine ask.
constexpr int64_t mul_shift(int64_t a, int64_t c, int shift) {
    return (a * c) >> shift;
}

// a x c in Q14 (truncating).
constexpr int64_t mul_q14(int64_t a, int64_t c) {
    return mul_shift(a, c, kQ14);
}

// Multiply-accumulate into a 64-bit accumulator; the caller shifts once at the end.
constexpr int64_t mac(int64_t acc, int64_t a, int64_t c) {
    return acc + a * c;
}

// Rounds an accumulator once: (acc + half) >> shift.
constexpr int64_t round_shift(int64_t acc, int shift) {
    return (acc + (int64_t{1} << (shift - 1))) >> shift;
}

// A double coefficient as a rounded fixed-point integer with `shift` fraction bits (set-up only).
inline int64_t to_fixed(double value, int shift) {
    const double scaled = value * static_cast<double>(int64_t{1} << shift);
    return static_cast<int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}

}  // namespace mp3fixed
