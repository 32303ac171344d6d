#pragma once
// Test helpers for the MP3 encoder: encode PCM through the engine, walk our frames, and decode them with
// two independent decoders (libmad and libmpg123) for level, frequency and error checks.
#include <cstdint>
#include <string>
#include <vector>

namespace mp3check {

struct Encoded {
    std::vector<uint8_t> bytes;
    int output_rate = 0;
    int frame_samples = 0;
    int channels = 0;
    bool ok = false;
};

// Encodes interleaved PCM (one or two channels) in calls of `chunk` samples per channel, then flushes.
Encoded encode(const std::vector<int16_t>& interleaved, int channels, int rate, int kbps, int chunk = 1152);

struct Frame {
    size_t offset = 0;
    int size = 0;  // bytes
    int version_bits = 0;
    int bit_rate_index = 0;
    int rate_index = 0;
    int padding = 0;
    int mode = 0;
    int mode_extension = 0;
    int main_data_begin = 0;
};

// Walks the stream frame by frame from its first byte. `complete` is false when bytes are left over or a
// frame lacks its end; `error` names the first problem.
struct Walk {
    std::vector<Frame> frames;
    bool complete = false;
    std::string error;
};
Walk walk_frames(const std::vector<uint8_t>& stream);

struct Decoded {
    bool available = false;    // the decoder library is part of this build
    std::vector<int16_t> pcm;  // interleaved
    int channels = 0;
    int rate = 0;
    int frames = 0;
    int errors = 0;
    std::string first_error;
};

Decoded decode_mad(const std::vector<uint8_t>& stream);
Decoded decode_mpg123(const std::vector<uint8_t>& stream);

// Signal helpers.
std::vector<int16_t> sine(int rate, int channels, double seconds, double hz, double amplitude);
std::vector<int16_t> channel_of(const std::vector<int16_t>& interleaved, int channels, int channel);
double rms(const std::vector<int16_t>& x, size_t from, size_t to);
int peak(const std::vector<int16_t>& x, size_t from, size_t to);
// SNR in dB of y against x delayed by `delay` samples, over x[from, to).
double snr_db(const std::vector<int16_t>& x, const std::vector<int16_t>& y, int delay, size_t from,
              size_t to);
// The delay (0..max_delay) that best aligns y to x by cross-correlation over x[from, to).
int best_delay(const std::vector<int16_t>& x, const std::vector<int16_t>& y, int max_delay, size_t from,
               size_t to);
// Frequency in Hz of the strongest DFT bin between lo and hi Hz (1 Hz steps) over x[from, from + n).
double dominant_hz(const std::vector<int16_t>& x, int rate, size_t from, size_t n, double lo, double hi);

}  // namespace mp3check
