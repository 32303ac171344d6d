#pragma once
// The MPEG audio Layer III encoder engine: 16-bit PCM (one or two channels) in, a constant-bit-rate stream of
// MP3 frames out. It has no psychoacoustic model: every granule uses long blocks, two channels are always
// coded as mid/side joint stereo, and a global-gain search fits each granule into its bit budget.
//
// The engine is plain procedural code behind one handle. Create it with mp3enc_create, feed it with
// mp3enc_encode, end the stream with mp3enc_flush (which completes the last frame) and free it with
// mp3enc_release. One handle serves one thread at a time; separate handles share no mutable state.
// Functions return byte counts, or -1 when the given room cannot take the bytes that are ready.
#include <cstdint>

struct Mp3EncoderState;

// The handle. Fields after the three inputs are derived by creation.
struct Mp3EncoderConfig {
    int channels = 0;             // input channels, 1 or 2
    int input_rate = 0;           // Hz
    int output_rate = 0;          // Hz, derived: a legal MPEG rate
    int mode = 3;                 // header channel mode: 1 joint stereo, 3 mono
    int bit_rate = 0;             // kbit/s
    float compression_ratio = 0;  // output rate x 16 x output channels / (1000 x bit rate)
    int reservoir_off = 0;        // 1 at 320 kbit/s and more
    int lowpass_hz = 0;           // Hz, derived from the bit rate
    int version = 0;              // 1 MPEG-1, 0 MPEG-2 and MPEG-2.5
    int frame_samples = 0;        // samples per channel in one frame: 576 or 1152
    Mp3EncoderState* state = nullptr;
};

// Samples per channel by which the decoded stream lags the input: the engine's own delay (the hybrid
// filterbank's alignment) and a standard decoder's synthesis lead-in, 1105 in all at every rate (at the
// output rate when the engine resamples). A stream ends after at least 1728 more samples than it took.
constexpr int kMp3EncoderDelay = 576;
constexpr int kMp3DecoderDelay = 529;

// The largest count of samples per channel that one mp3enc_encode call takes.
constexpr int kMp3MaxEncodeSamples = 1152;

// A new engine, or nullptr when the rate and bit rate give no legal MPEG format, the channel count is not 1
// or 2, the input rate lies outside 1000 to 192000 Hz, or memory runs out.
Mp3EncoderConfig* mp3enc_create(int input_rate, int channels, int bit_rate_kbps);

// As mp3enc_create, but codes at the given legal output rate instead of deriving one, so that frames
// appended to an existing stream match its format. Fails when that rate has no such bit rate.
Mp3EncoderConfig* mp3enc_create_at_rate(int input_rate, int channels, int bit_rate_kbps, int output_rate);

// Codes `count` samples per channel (at most kMp3MaxEncodeSamples; `right` is read only for two channels)
// and writes the complete bytes to `out`. `room` is the size of `out` in bytes, 0 meaning unchecked.
// Returns the bytes written. Returns -1, consuming nothing, when the bytes left over from an earlier call do
// not fit; bytes of this call that do not fit stay inside and go out with the next call.
int mp3enc_encode(Mp3EncoderConfig* config, const int16_t* left, const int16_t* right, int count,
                  uint8_t* out, int room);

// Codes the buffered samples, completes the last frame and writes everything out. Same result convention.
// After a flush the engine is not fed again.
int mp3enc_flush(Mp3EncoderConfig* config, uint8_t* out, int room);

// Samples per channel in one frame.
int mp3enc_frame_samples(const Mp3EncoderConfig* config);

// The room in bytes that one mp3enc_encode call of `count` samples (or, for count < 0, the flush) can need
// at most. A room of this size never makes a call return -1.
int mp3enc_output_bound(const Mp3EncoderConfig* config, int count);

// Frees the engine; nullptr is ignored.
void mp3enc_release(Mp3EncoderConfig* config);
