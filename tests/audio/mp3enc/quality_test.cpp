// Coded and decoded: levels, frequencies and signal-to-noise ratios of test signals, per recording preset.
// The SNR floors were measured on the first correct build and are kept a few dB below it as regression
// floors; this design has no psychoacoustic model, so dense signals code far worse than single tones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/audio/mp3enc/mp3_check.h"

namespace {

using namespace mp3check;

// Samples from the input to the decoded output at equal rates: the 528-sample lead-in plus the hybrid
// filterbank's delay.
constexpr int kDelay = 1105;

Decoded round_trip(const std::vector<int16_t>& pcm, int channels, int rate, int kbps) {
    const Encoded e = encode(pcm, channels, rate, kbps);
    EXPECT_TRUE(e.ok);
    return decode_mad(e.bytes);
}

std::vector<int16_t> multitone(int rate, int channels, double seconds, int partials, double top_hz) {
    std::mt19937 random(21);
    std::uniform_real_distribution<double> hz(100.0, top_hz);
    std::uniform_real_distribution<double> phase(0.0, 2 * M_PI);
    std::vector<double> f(static_cast<size_t>(partials));
    std::vector<double> p(static_cast<size_t>(partials));
    for (int i = 0; i < partials; ++i) {
        f[static_cast<size_t>(i)] = hz(random);
        p[static_cast<size_t>(i)] = phase(random);
    }
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        for (int k = 0; k < partials; ++k) {
            v += std::sin(2 * M_PI * f[static_cast<size_t>(k)] * static_cast<double>(i) / rate +
                          p[static_cast<size_t>(k)]);
        }
        const auto s = static_cast<int16_t>(std::lround(v * 12000 / std::sqrt(partials * 0.5) / 2.5));
        for (int ch = 0; ch < channels; ++ch) {
            out[i * channels + ch] = s;
        }
    }
    return out;
}

TEST(Mp3Quality, DelayIsConstant) {
    std::mt19937 random(2);
    for (int rate : {8000, 22050, 44100}) {
        // A lone click: the decoded click's position is the delay.
        std::vector<int16_t> pcm(static_cast<size_t>(rate / 2), 0);
        pcm[static_cast<size_t>(rate / 5)] = 20000;
        const Decoded d = round_trip(pcm, 1, rate, rate == 44100 ? 128 : 64);
        if (!d.available) {
            GTEST_SKIP() << "libmad is not part of this build";
        }
        const int at = best_delay(pcm, d.pcm, 3000, 0, pcm.size());
        EXPECT_EQ(at, kDelay) << rate;
    }
}

TEST(Mp3Quality, SineLevelsHold) {
    struct Case {
        int rate, kbps;
        double hz, amplitude;
        double low_db, high_db;  // decoded level against the input
    };
    // 1 kHz at half scale and 3 kHz near full scale at the default preset keep their level: a power rule
    // made of coarse chords would lose about 3 % (-0.26 dB) and add distortion at -27 dB.
    const Case cases[] = {{22050, 32, 1000, 16384, -0.1, 0.1}, {22050, 32, 3000, 30000, -0.1, 0.1}};
    for (const Case& c : cases) {
        const std::vector<int16_t> x = sine(c.rate, 1, 1.0, c.hz, c.amplitude);
        const Decoded d = round_trip(x, 1, c.rate, c.kbps);
        if (!d.available) {
            GTEST_SKIP() << "libmad is not part of this build";
        }
        const double level = 20 * std::log10(rms(d.pcm, 5000 + kDelay, 15000 + kDelay) / rms(x, 5000, 15000));
        EXPECT_GE(level, c.low_db) << c.hz;
        EXPECT_LE(level, c.high_db) << c.hz;
        EXPECT_NEAR(dominant_hz(d.pcm, c.rate, 6000, 4096, c.hz - 50, c.hz + 50), c.hz, 3.0);
    }
}

TEST(Mp3Quality, LoudTonesAreNotClipped) {
    // A tone centred on an MDCT line gives lines up to 1.3 x its amplitude, mid of equal channels 1.8 x.
    struct Case {
        int channels, kbps;
        double amplitude;
    };
    const Case cases[] = {{1, 96, 32767}, {2, 128, 32767}, {2, 128, 23197}, {1, 64, 32767}};
    const double hz = 22050.0 / 576 * 26.5;  // 1014.6 Hz
    for (const Case& c : cases) {
        const std::vector<int16_t> x = sine(44100, c.channels, 1.0, hz, c.amplitude);
        const Decoded d = round_trip(x, c.channels, 44100, c.kbps);
        if (!d.available) {
            GTEST_SKIP() << "libmad is not part of this build";
        }
        const std::vector<int16_t> in = channel_of(x, c.channels, 0);
        const std::vector<int16_t> out = channel_of(d.pcm, c.channels, 0);
        const double level = 20 * std::log10(rms(out, 8000 + kDelay, 30000 + kDelay) / rms(in, 8000, 30000));
        EXPECT_NEAR(level, 0.0, 0.5) << c.channels << " " << c.amplitude;
        EXPECT_GE(snr_db(in, out, kDelay, 8000, 30000), 15.0) << c.channels << " " << c.amplitude;
    }
}

TEST(Mp3Quality, ChannelsStaySeparate) {
    std::vector<int16_t> x = sine(44100, 2, 0.5, 600, 20000);
    for (size_t i = 1; i < x.size(); i += 2) {
        x[i] = 0;
    }
    const Decoded d = round_trip(x, 2, 44100, 128);
    if (!d.available) {
        GTEST_SKIP() << "libmad is not part of this build";
    }
    const double left = rms(channel_of(d.pcm, 2, 0), 5000, 15000);
    const double right = rms(channel_of(d.pcm, 2, 1), 5000, 15000);
    EXPECT_LT(20 * std::log10(right / left), -30.0);
}

struct Floor {
    int rate, channels, kbps;
    double tone_db, multitone_db;
};

TEST(Mp3Quality, SnrStaysAboveItsFloor) {
    // Measured on the first correct build (tone, multitone in dB): 8000/16 70.4 31.4, 11025/16 70.0 25.2,
    // 11025/32 73.2 43.3, 22050/32 71.1 34.3, 44100 mono 64 71.4 48.4, 96 72.4 62.3, 44100 stereo 128 69.9
    // 59.4, 192 69.9 66.8, 256 69.9 67.7, 320 69.9 68.0. The floors sit 3 dB below.
    const Floor floors[] = {
        {8000, 1, 16, 67, 28},   {11025, 1, 16, 67, 22},  {11025, 1, 32, 70, 40},  {22050, 1, 32, 68, 31},
        {44100, 1, 64, 68, 45},  {44100, 1, 96, 69, 59},  {44100, 2, 128, 66, 56}, {44100, 2, 192, 66, 63},
        {44100, 2, 256, 66, 64}, {44100, 2, 320, 66, 65},
    };
    double previous_dense = 0;
    for (const Floor& f : floors) {
        const double top = std::min(3000.0, f.rate * 0.3);
        const std::vector<int16_t> tone = sine(f.rate, f.channels, 1.0, 0.11 * f.rate, 12000);
        const std::vector<int16_t> dense = multitone(f.rate, f.channels, 1.0, 20, top);
        const Decoded a = round_trip(tone, f.channels, f.rate, f.kbps);
        const Decoded b = round_trip(dense, f.channels, f.rate, f.kbps);
        if (!a.available) {
            GTEST_SKIP() << "libmad is not part of this build";
        }
        const size_t from = static_cast<size_t>(f.rate / 10);
        const size_t to = static_cast<size_t>(f.rate * 9 / 10);
        const double tone_snr =
            snr_db(channel_of(tone, f.channels, 0), channel_of(a.pcm, f.channels, 0), kDelay, from, to);
        const double dense_snr =
            snr_db(channel_of(dense, f.channels, 0), channel_of(b.pcm, f.channels, 0), kDelay, from, to);
        EXPECT_GE(tone_snr, f.tone_db) << f.rate << " " << f.channels << " " << f.kbps;
        EXPECT_GE(dense_snr, f.multitone_db) << f.rate << " " << f.channels << " " << f.kbps;
        if (f.rate == 44100 && f.channels == 2) {
            EXPECT_GE(dense_snr, previous_dense - 0.5) << "more bits must not code worse: " << f.kbps;
            previous_dense = dense_snr;
        }
    }
}

}  // namespace
