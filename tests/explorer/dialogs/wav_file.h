/*
 * Makes a sine tone in memory, wraps samples in a RIFF header and runs shell commands. Samples
 * pass from tone through write_wav_samples into the file; write_wav joins the two, and a test that
 * encodes sound can take the samples from tone directly. The two command helpers pass their text
 * to the shell unchanged, so callers must quote paths.
 */
#pragma once
// Generated sound files for the explorer's tests: a 440 Hz tone as 16-bit PCM WAV with a 44-byte header,
// and the output of outside tools.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/foundation/test_home.h"

namespace explorer_testing {

inline std::vector<int16_t> tone(int rate, int channels, int frames) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Integer division gives all samples of one frame the same phase: in stereo, i = 4 and i =
        // 5 both use frame 2.
        pcm[i] = static_cast<int16_t>(8000 * std::sin(double(i / channels) * 2 * M_PI * 440 / rate));
    }
    return pcm;
}

// Interleaved 16-bit samples as a PCM WAV file.
inline void write_wav_samples(const std::string& path, int rate, int channels,
                              const std::vector<int16_t>& pcm) {
    const auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>(v >> (8 * i)));
    };
    const auto put16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v));
        s.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
    std::string s = "RIFF";
    // Counts the bytes after this field: 36 of header plus the data, so 441000 data bytes give
    // 441036 in a file of 441044.
    put32(s, 36 + data);
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, 1);
    put16(s, static_cast<uint16_t>(channels));
    put32(s, static_cast<uint32_t>(rate));
    put32(s, static_cast<uint32_t>(rate * channels * 2));
    put16(s, static_cast<uint16_t>(channels * 2));
    put16(s, 16);
    s += "data";
    put32(s, data);
    s.append(reinterpret_cast<const char*>(pcm.data()), data);
    testing_support::TestHome::write(path, s);
}

inline void write_wav(const std::string& path, int rate, int channels, int frames) {
    write_wav_samples(path, rate, channels, tone(rate, channels, frames));
}

// Returns standard output only; if popen fails the result is empty, and the exit status is
// dropped.
inline std::string run_tool(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

inline bool have_tool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace explorer_testing
