#pragma once
// Fixtures of the compressed-format tests made from a generated WAV by the formats' own tools (oggenc,
// mpcenc), and those tools' decodings as the reference (oggdec, mpcdec).
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Writes a 16-bit PCM WAV of test_signal(frames, channels, rate) and returns its samples.
std::vector<int16_t> write_test_wav(const std::string& path, int frames, int channels, int rate);
// The interleaved 16-bit samples of a PCM WAV file (empty when it has no data chunk).
std::vector<int16_t> wav_samples(const std::string& path);

// Each runs the tool quietly; true when it succeeded.
bool run_oggenc(const std::string& wav, const std::string& ogg);
bool run_oggdec(const std::string& ogg, const std::string& wav);
bool run_mpcenc(const std::string& wav, const std::string& mpc);
bool run_mpcdec(const std::string& mpc, const std::string& wav);

// The largest difference of two sample runs over their common length, and whether the lengths agree.
int max_sample_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t b_from = 0);

}  // namespace testing_support
