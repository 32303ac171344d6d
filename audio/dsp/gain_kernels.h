#pragma once
// The level filter's gains on a stretch of one channel, Q14: each sample times its gain, truncated
// toward zero and kept to the low 32 bits as the filter stores its samples. The plain forms are the
// references of the vector forms (the same operations, eight samples at a time), used where the
// processor has them.
#include <cstdint>

namespace audio {

void apply_gain(int* samples, int count, int64_t gain);
void apply_gain_plain(int* samples, int count, int64_t gain);

// A linear ramp from gain `from` to gain `to` over `count` samples: sample c gets
// ((count - c) from + c to) / count (AVX-512 for the vector form).
void apply_ramp(int* samples, int count, int64_t from, int64_t to);
void apply_ramp_plain(int* samples, int count, int64_t from, int64_t to);

}  // namespace audio
