#pragma once
// The coded blocks that travel between a codec stage and a file reader or writer. As with PCMData, a
// record with no bytes means "no data", and copies share their bytes.
#include "foundation/shared_buffer.h"

namespace audio {

// One MP3 frame from its first byte (bytes behind the frame may follow).
struct MP3Data {
    SharedBuffer buffer;
    int frame_length = 0;  // bytes
    bool empty() const { return buffer.length() == 0; }
};

// Whole Microsoft ADPCM blocks.
struct ADPCMData {
    SharedBuffer buffer;
    int channels = 0;
    int bits_per_sample = 0;  // 4
    int sample_rate = 0;      // Hz
    int block_align = 0;      // bytes per block
    // Sample frames the blocks hold when fewer than they decode to (the last block of a file, cut to
    // the file's sample count); 0: all of them.
    int frames = 0;
    bool empty() const { return buffer.length() == 0; }
};

// Whole 65-byte GSM 06.10 blocks (WAV49 framing); always 8000 Hz mono.
struct GSMData {
    SharedBuffer buffer;
    int frames = 0;  // as for ADPCMData
    bool empty() const { return buffer.length() == 0; }
};

}  // namespace audio
