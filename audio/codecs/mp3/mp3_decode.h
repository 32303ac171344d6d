#pragma once
// The glue between the MP3 decoder stage and libmad: one decode state per stream (libmad's stream, frame
// and synthesis objects; the stream keeps the Layer III bit reservoir, so a stream's frames go through
// one state in order) and a call that decodes one frame into integer PCM.
#include <cstdint>

namespace audio {

struct MP3DecodeState;

// A new state, or null when memory is short.
MP3DecodeState* mp3_decode_state_create();
void mp3_decode_state_destroy(MP3DecodeState* state);

enum MP3DecodeStatus : int {
    kMP3Decoded = 0,
    kMP3NeedsInput = 1,    // the bytes end inside the frame (libmad needs 8 bytes past it)
    kMP3Recoverable = -1,  // a damaged frame; the next one may decode
    kMP3Unrecoverable = -2,
    kMP3OutputTooSmall = 2,
};

// Decodes the frame at the start of `coded` into interleaved little-endian PCM of `bits` (8, 16, 24 or
// 32) per sample. With `half_rate` libmad synthesises at half the sample rate. `written` receives the
// bytes of PCM on success.
int mp3_decode(MP3DecodeState* state, const uint8_t* coded, int coded_bytes, uint8_t* output, int capacity,
               int bits, bool half_rate, int* written = nullptr);

// Turns fixed-point samples (28 fraction bits) of one channel into integer samples of `bits`, clipping to
// the output range and carrying each sample's rounding remainder (never what clipping cut) into the next;
// writes every `stride` bytes. The plain form, one sample at a time.
void mp3_convert_samples(const int32_t* samples, int count, int bits, uint8_t* output, int stride);

// The same for a whole decoded frame: the sample width is decided once and both channels (`right` null for
// one) go out interleaved in one pass. Gives the bytes of mp3_convert_samples run on each channel. 16-bit
// output goes eight samples of each channel at a time where the processor has AVX2; the plain form does
// one at a time.
void mp3_convert_frame(const int32_t* left, const int32_t* right, int count, int bits, uint8_t* output);
void mp3_convert_frame_plain(const int32_t* left, const int32_t* right, int count, int bits, uint8_t* output);

}  // namespace audio
