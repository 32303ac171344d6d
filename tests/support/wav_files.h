#pragma once
// Helpers of the WAV tests: test signals, files as bytes, a plain RIFF builder for crafted headers, a
// small independent chunk finder, and the outside programs that write and read WAV files for us
// (python3's wave module, audiofile's sfconvert).
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);

// Interleaved signed 16-bit samples: two tones per channel and a little noise, loud enough to exercise
// every step size of a codec, the same for the same arguments.
std::vector<int16_t> test_signal(int frames, int channels, int sample_rate, int variant = 1);
Bytes to_bytes(const std::vector<int16_t>& samples);
std::vector<int16_t> to_samples(const Bytes& bytes);

// A RIFF/WAVE file of the given chunks ("fmt ", "data", anything), each padded to an even size.
struct Chunk {
    std::string id;
    Bytes body;
};
Bytes riff_file(const std::vector<Chunk>& chunks);
// The body of a 16-byte PCM "fmt " chunk, with the fields given as they are.
Bytes pcm_fmt(int format_tag, int channels, int rate, int bits, int block_align = -1);

// The body of the first chunk with this id, found by walking the chunks; empty when there is none.
Bytes find_chunk(const Bytes& file, const std::string& id);

// Writes a PCM WAV with python3's wave module (8-bit data unsigned, 16-bit signed); false when python3
// or the write failed.
bool python_write_wav(const std::string& path, int channels, int bytes_per_sample, int rate,
                      const Bytes& data);
// Reads a WAV with python3's wave module: "channels sampwidth rate frames" and the frames as bytes.
struct PythonWav {
    bool ok = false;
    int channels = 0;
    int sample_width = 0;
    int rate = 0;
    int frames = 0;
    Bytes data;
};
PythonWav python_read_wav(const std::string& path);

// sfconvert: to MS ADPCM, and back to 16-bit PCM. True when the program ran and succeeded.
bool sfconvert_to_adpcm(const std::string& in, const std::string& out);
bool sfconvert_to_pcm16(const std::string& in, const std::string& out);

}  // namespace testing_support
