#pragma once
// The block of uncompressed sound that travels between pipeline stages: a SharedBuffer slice of
// interleaved little-endian samples (8-bit unsigned with 128 as silence, 16-bit signed with 0 as silence)
// and its format. Copying a record shares its bytes; a stage that changes samples writes a new buffer.
// The empty record (no bytes) means "no data" or "end of stream", whatever its format fields hold.
#include "foundation/shared_buffer.h"

namespace audio {

struct PCMData {
    SharedBuffer buffer;
    int channels = 0;
    int bits_per_sample = 0;
    int sample_rate = 0;  // Hz

    PCMData() = default;
    PCMData(SharedBuffer bytes, int channel_count, int bits, int rate)
        : buffer(bytes), channels(channel_count), bits_per_sample(bits), sample_rate(rate) {}

    bool empty() const { return buffer.length() == 0; }
    // Bytes of one sample frame (one sample of every channel): channels x ((bits + 7) / 8).
    int block_align() const { return channels * ((bits_per_sample + 7) / 8); }
    // Whole sample frames in the block; 0 for an empty block or a format without bytes per frame.
    int frame_count() const;
    // The same channels, bits and rate.
    bool same_format(const PCMData& other) const {
        return channels == other.channels && bits_per_sample == other.bits_per_sample &&
               sample_rate == other.sample_rate;
    }
};

}  // namespace audio
