#pragma once
// Microsoft ADPCM (WAV format tag 2): 4 bits per sample, mono or stereo, coded in self-contained blocks.
//
// A block starts with a header per channel (predictor index, step, the block's second and first sample),
// followed by 4-bit codes, two per byte, high nibble first; in stereo the high nibble is the left
// channel and the low nibble the right. The prediction uses the seven standard coefficient pairs chosen
// by the block's predictor index; the pairs stored in a file's header are never used for decoding.
//
// These functions work on plain bytes: PCM is interleaved signed 16-bit little-endian, blocks are
// `block_align` bytes. They keep no state between blocks, so any thread may call them.
#include <cstdint>

namespace audio::msadpcm {

inline constexpr int kPredictorCount = 7;
// Largest block this code accepts from a file: big enough for every encoder seen in practice (ours uses
// at most 4096 bytes), small enough that a crafted header cannot make us allocate without bound.
inline constexpr int kMaxBlockAlign = 8192;

// The standard coefficient pairs in Q8, in predictor index order 0 to 6.
extern const int16_t kCoefficients[kPredictorCount][2];

struct BlockGeometry {
    int block_align = 0;        // bytes per block
    int samples_per_block = 0;  // sample frames per block
};

// The geometry our encoder uses for a stream: 256 bytes per channel below 22050 Hz, 512 below 44100 Hz,
// 1024 below 96000 Hz, 2048 from there on.
BlockGeometry encoder_geometry(int sample_rate, int channels);

// Sample frames held by a block of `block_align` bytes: the two header samples plus one per code.
// 0 when the block cannot hold a header and at least one code byte, or channels is not 1 or 2.
int samples_per_block(int block_align, int channels);

// Codes exactly samples_per_block(block_align, channels) frames of `pcm` into `out` (block_align bytes,
// block_align <= kMaxBlockAlign). Every predictor is tried; the one with the smallest worst-case sample
// error wins, the lower index on ties.
void encode_block(const uint8_t* pcm, int channels, int block_align, uint8_t* out);

// Decodes one block into samples_per_block frames of `out`. A block whose predictor index is out of
// range decodes to silence and gives false.
bool decode_block(const uint8_t* block, int channels, int block_align, uint8_t* out);

}  // namespace audio::msadpcm
