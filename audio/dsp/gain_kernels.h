#pragma once
// The level filter's gain on a stretch of one channel: each sample times a Q14 gain, truncated toward
// zero and kept to the low 32 bits as the filter stores its samples. The plain form is the reference of
// the vector form, which is used where the processor has AVX2 and the gain fits 32 bits.
#include <cstdint>

namespace audio {

void apply_gain(int* samples, int count, int64_t gain);
void apply_gain_plain(int* samples, int count, int64_t gain);

}  // namespace audio
