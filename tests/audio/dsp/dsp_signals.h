#pragma once
// Test signals and measurements for the playback DSP stages: sines in 8 or 16 bits, reading samples
// back as integers centred on 0, the amplitude of one frequency, and draining a stage by pulling.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "tests/audio/audio_test_support.h"

namespace dsp_test {

// Interleaved samples centred on 0 (8-bit taken as x - 128).
inline std::vector<int> samples_of(const std::vector<uint8_t>& bytes, int bits) {
    std::vector<int> out;
    if (bits == 8) {
        for (uint8_t b : bytes) {
            out.push_back(b - 128);
        }
    } else {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            out.push_back(static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8))));
        }
    }
    return out;
}

inline std::vector<uint8_t> bytes_from(const std::vector<int>& samples, int bits) {
    std::vector<uint8_t> out;
    for (int s : samples) {
        if (bits == 8) {
            out.push_back(static_cast<uint8_t>(std::clamp(s, -128, 127) + 128));
        } else {
            const auto v = static_cast<uint16_t>(std::clamp(s, -32768, 32767));
            out.push_back(static_cast<uint8_t>(v & 0xFF));
            out.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return out;
}

inline int full_scale(int bits) {
    return bits == 8 ? 128 : 32768;
}

// A sine per channel: amplitude as a fraction of full scale (channel c gets amplitude / (c + 1)).
inline std::vector<int> sine(double hz, double amplitude, int frames, int channels, int bits, int rate) {
    std::vector<int> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double v = amplitude / (c + 1) * full_scale(bits) * std::sin(2 * M_PI * hz * i / rate + c);
            out.push_back(static_cast<int>(std::lround(v)));
        }
    }
    return out;
}

// The amplitude of one frequency in one channel, over frames [first, first + count).
inline double amplitude_at(const std::vector<int>& samples, int channels, int channel, double hz, int rate,
                           int first, int count) {
    std::complex<double> sum = 0.0;
    for (int i = 0; i < count; ++i) {
        const double w = 2 * M_PI * hz * (first + i) / rate;
        sum += static_cast<double>(samples[static_cast<size_t>(first + i) * channels + channel]) *
               std::complex<double>(std::cos(w), -std::sin(w));
    }
    return 2.0 * std::abs(sum) / count;
}

// The frequency of the largest amplitude in a channel between lo and hi: a coarse search in steps of
// `step` Hz on a short stretch from the middle (wide peaks that a coarse grid cannot miss), refined by
// a tenth of the step over the whole signal.
inline double dominant_frequency(const std::vector<int>& samples, int channels, int channel, int rate,
                                 double lo, double hi, double step) {
    const int count = static_cast<int>(samples.size() / channels);
    const int short_count = std::min(count, static_cast<int>(rate / step));
    auto best_in = [&](double from, double to, double by, int first, int n) {
        double best = from, best_amp = -1;
        for (double f = from; f <= to; f += by) {
            const double a = amplitude_at(samples, channels, channel, f, rate, first, n);
            if (a > best_amp) {
                best_amp = a;
                best = f;
            }
        }
        return best;
    };
    const double coarse = best_in(lo, hi, step / 2, (count - short_count) / 2, short_count);
    return best_in(coarse - step, coarse + step, step / 10, 0, count);
}

// Pulls from a stage until it returns the empty record (bounded, so a stage that never ends fails).
inline std::vector<uint8_t> drain(audio::Provider<audio::PCMData>& stage, int maximum,
                                  std::vector<int>* block_frames = nullptr, int max_pulls = 100000) {
    std::vector<uint8_t> out;
    for (int i = 0; i < max_pulls; ++i) {
        const audio::PCMData block = stage.get_data(maximum);
        if (block.empty()) {
            return out;
        }
        if (block_frames != nullptr) {
            block_frames->push_back(block.frame_count());
        }
        out.insert(out.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
    }
    ADD_FAILURE() << "the stage did not end";
    return out;
}

}  // namespace dsp_test
