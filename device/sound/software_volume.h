#pragma once
// The output volume applied in software to PCM on its way out of the device.
#include <cstddef>
#include <cstdint>

namespace device {

// Scales `bytes` of interleaved samples in place. `first_sample` is the index of the sample at
// `data[0]` counted from the start of its buffer (so the channel of each sample is known). Each sample
// becomes sample x word / 0xFFFF, truncated toward silence; 8-bit samples are scaled around 128.
// Mono uses the left word. Full volume leaves the bytes untouched.
void apply_software_volume(uint8_t* data, size_t bytes, int channels, int bits, size_t first_sample,
                           uint32_t volume);

}  // namespace device
