// The input resampler: filter set-up, clamping, call-size invariance, pitch and level through a real
// decoder, and odd input rates (run these under AddressSanitizer: no read may leave the tables).
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "tests/audio/mp3enc/mp3_check.h"

namespace {

using namespace mp3check;

// Runs one encode call so that the engine sets its resampler up, and returns the engine.
Mp3EncoderConfig* primed(int rate, int channels, int kbps) {
    Mp3EncoderConfig* c = mp3enc_create(rate, channels, kbps);
    if (c != nullptr) {
        std::vector<int16_t> zeros(1152, 0);
        std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, 1152)));
        mp3enc_encode(c, zeros.data(), zeros.data(), 1152, out.data(), 0);
    }
    return c;
}

TEST(Mp3Resampler, FilterSetUp) {
    struct Case {
        int rate, channels, kbps;
        int output_rate, length, phases;
    };
    const Case cases[] = {
        {44100, 2, 64, 22050, 32, 1},    // integer ratio 2: 33 taps, 3 tables
        {32000, 2, 64, 22050, 31, 320},  // 22050 / gcd = 441, capped: 641 tables of 32 taps
        {44099, 2, 64, 22050, 31, 320},  // close to 2 but not 2: the odd-length filter
        {48000, 1, 16, 11025, 31, 147},
    };
    for (const Case& c : cases) {
        Mp3EncoderConfig* engine = primed(c.rate, c.channels, c.kbps);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->output_rate, c.output_rate);
        EXPECT_EQ(engine->state->filter_length, c.length) << c.rate;
        EXPECT_EQ(engine->state->phases, c.phases) << c.rate;
        mp3enc_release(engine);
    }
    EXPECT_EQ(mp3enc_gcd(44100, 22050), 22050);
    EXPECT_EQ(mp3enc_gcd(32000, 22050), 50);
}

TEST(Mp3Resampler, KernelShape) {
    const float centre = mp3enc_blackman(16.0f, 0.5f, 32);
    EXPECT_FLOAT_EQ(centre, 0.5f);  // wcn / pi at the centre
    EXPECT_NEAR(mp3enc_blackman(10.0f, 0.5f, 32), mp3enc_blackman(22.0f, 0.5f, 32), 1e-6);
    EXPECT_NEAR(mp3enc_blackman(0.0f, 0.5f, 32), 0.0f, 1e-6);  // the window closes at its ends
}

TEST(Mp3Resampler, LoudInputIsClampedNotWrapped) {
    Mp3EncoderConfig* c = primed(44100, 1, 32);  // 22050 Hz stream
    ASSERT_NE(c, nullptr);
    std::vector<int16_t> square(1152);
    for (size_t i = 0; i < square.size(); ++i) {
        square[i] = ((i / 100) % 2) ? -32768 : 32767;
    }
    std::vector<int16_t> out(576);
    int used = 0;
    const int produced = mp3enc_resample(c, out.data(), 576, square.data(), 1152, 0, &used);
    ASSERT_GT(produced, 500);
    for (int k = 5; k < produced; ++k) {
        // Overshoot at the edges must saturate: a plateau sample never flips sign.
        const size_t source = static_cast<size_t>(k) * 2;
        if (source % 100 > 20 && source % 100 < 80) {
            ASSERT_EQ(out[static_cast<size_t>(k)] > 0, ((source / 100) % 2) == 0) << k;
        }
    }
    mp3enc_release(c);
}

TEST(Mp3Resampler, IntegerRatioIgnoresCallSizes) {
    const std::vector<int16_t> pcm = sine(44100, 2, 0.5, 440, 10000);
    const Encoded whole = encode(pcm, 2, 44100, 64, 1152);
    for (int chunk : {1, 37, 500, 1151}) {
        EXPECT_EQ(encode(pcm, 2, 44100, 64, chunk).bytes, whole.bytes) << chunk;
    }
}

TEST(Mp3Resampler, ToneKeepsPitchAndLevel) {
    const std::vector<int16_t> x = sine(44100, 2, 1.0, 1000, 16000);
    const Encoded e = encode(x, 2, 44100, 64);
    ASSERT_EQ(e.output_rate, 22050);
    const Decoded d = decode_mad(e.bytes);
    if (!d.available) {
        GTEST_SKIP() << "libmad is not part of this build";
    }
    const std::vector<int16_t> y = channel_of(d.pcm, 2, 0);
    EXPECT_NEAR(dominant_hz(y, 22050, 5000, 8192, 950, 1050), 1000.0, 2.0);
    const double level = 20 * std::log10(rms(y, 5000, 15000) / (16000 / std::sqrt(2.0)));
    EXPECT_NEAR(level, 0.0, 0.5);
}

TEST(Mp3Resampler, OddInputRatesAreSafe) {
    // Rates within 0.01 % of an integer multiple of the output rate, rates that need upsampling, and
    // rates all over 1 kHz to 48 kHz; every stream must decode cleanly.
    const int rates[] = {1000,  6000,  7999,  8001,  9000,  11000, 12345, 15999, 19000, 23456,
                         29999, 31000, 37000, 44099, 44101, 47000, 48000, 96000, 192000};
    for (int rate : rates) {
        for (int channels = 1; channels <= 2; ++channels) {
            for (int kbps : {16, 32, 64, 128}) {
                const Encoded e =
                    encode(sine(rate, channels, 0.25, rate / 9.0, 20000), channels, rate, kbps, 1000);
                if (!e.ok) {
                    continue;
                }
                const Walk walk = walk_frames(e.bytes);
                ASSERT_TRUE(walk.complete) << rate << " " << channels << " " << kbps << ": " << walk.error;
                const Decoded d = decode_mad(e.bytes);
                if (d.available) {
                    EXPECT_EQ(d.errors, 0) << rate << " " << channels << " " << kbps << ": " << d.first_error;
                    EXPECT_EQ(d.frames, static_cast<int>(walk.frames.size()));
                }
            }
        }
    }
}

}  // namespace
