// The input resampler: filter set-up, clamping, call-size invariance, pitch and level through a real
// decoder, and odd input rates (run these under AddressSanitizer: no read may leave the tables).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/audio/mp3enc/numpy_spectrum.h"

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
        // Down-sampling: about 110 taps per unit of ratio, so that the stop band starts at the output's
        // Nyquist frequency.
        {44100, 2, 64, 22050, 220, 1},    // integer ratio 2: 221 taps, 3 tables
        {44100, 2, 32, 11025, 440, 1},    // integer ratio 4
        {32000, 2, 64, 22050, 159, 320},  // 22050 / gcd = 441, capped: 641 tables of 160 taps
        {44099, 2, 64, 22050, 219, 320},  // close to 2 but not 2: the odd-length filter
        {48000, 1, 16, 11025, 479, 147},
        {192000, 1, 8, 8000, 1024, 1},  // the length's cap
        {8000, 1, 64, 8000, 0, 0},      // equal rates: copied, no filter
        // Up-sampling keeps the short filter.
        {1000, 1, 16, 8000, 31, 8},
        {11000, 1, 64, 11025, 31, 320},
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

TEST(Mp3Resampler, VectorDotProductMatchesThePlainOneBitForBit) {
    std::mt19937 random(5);
    std::vector<int16_t> x(1100);
    std::vector<float> row(1100);
    for (int trial = 0; trial < 100; ++trial) {
        for (auto& v : x) {
            v = static_cast<int16_t>(static_cast<int>(random() % 65536) - 32768);
        }
        for (auto& c : row) {
            c = std::uniform_real_distribution<float>(-0.3f, 0.3f)(random);
        }
        for (int taps : {1, 7, 8, 33, 221, 441, 1025}) {
            float fast = 0;
            if (!mp3enc_resample_dot_fast(x.data(), row.data(), taps, &fast)) {
                GTEST_SKIP() << "no vector form on this processor";
            }
            const float plain = mp3enc_resample_dot_plain(x.data(), row.data(), taps);
            ASSERT_EQ(std::memcmp(&fast, &plain, sizeof(float)), 0) << taps << " " << fast << " " << plain;
        }
    }
}

TEST(Mp3Resampler, BatchedDotProductsMatchTheSingleOneBitForBit) {
    // Four or eight outputs at once, from the window's floats, against one at a time from int16_t: every
    // form and every tail length (taps % 8) gives the same bits.
    std::mt19937 random(9);
    std::vector<int16_t> x(1200);
    std::vector<float> floats(x.size());
    std::vector<float> rows(4 * 1100);
    for (int trial = 0; trial < 30; ++trial) {
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = static_cast<int16_t>(static_cast<int>(random() % 65536) - 32768);
            floats[i] = static_cast<float>(x[i]);
        }
        for (auto& c : rows) {
            c = std::uniform_real_distribution<float>(-0.3f, 0.3f)(random);
        }
        for (int taps : {8, 9, 15, 33, 160, 221, 441, 479, 1025}) {
            SCOPED_TRACE(taps);
            const int offsets[8] = {0, 2, 5, 9, 14, 20, 27, 35};
            const float* x4[4];
            const float* row4[4];
            const float* x8[8];
            for (int k = 0; k < 8; ++k) {
                x8[k] = floats.data() + offsets[k];
            }
            for (int k = 0; k < 4; ++k) {
                x4[k] = floats.data() + offsets[k];
                row4[k] = rows.data() + static_cast<size_t>(k) * 1100;
            }
            float four[2][4];
            float eight[2][8];
            mp3enc_resample_dots_plain(x4, row4, taps, four[0]);
            mp3enc_resample_dots8_plain(x8, rows.data(), taps, eight[0]);
            const bool fast = mp3enc_resample_dots_fast(x4, row4, taps, four[1]) &&
                              mp3enc_resample_dots8_fast(x8, rows.data(), taps, eight[1]);
            for (int k = 0; k < 8; ++k) {
                const float alone = mp3enc_resample_dot_plain(x.data() + offsets[k], rows.data(), taps);
                for (int form = 0; form < (fast ? 2 : 1); ++form) {
                    ASSERT_EQ(std::memcmp(&eight[form][k], &alone, sizeof(float)), 0) << k << " " << form;
                    if (k < 4) {
                        const float by_row = mp3enc_resample_dot_plain(x.data() + offsets[k], row4[k], taps);
                        ASSERT_EQ(std::memcmp(&four[form][k], &by_row, sizeof(float)), 0) << k << " " << form;
                    }
                }
            }
        }
    }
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
    // Output sample k lies at input sample 2k - time: the filter's look-ahead left input of the priming
    // call unconsumed.
    const double time = c->state->down_time[0];
    const int produced = mp3enc_resample(c, out.data(), 576, square.data(), 1152, 0, &used);
    ASSERT_GT(produced, 400);
    for (int k = 0; k < produced; ++k) {
        // Overshoot at the edges must saturate: a plateau sample never flips sign.
        const double at = 2.0 * k - time;
        if (at < 5) {
            continue;
        }
        const auto source = static_cast<size_t>(at);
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

TEST(Mp3Resampler, DownSamplingPassesItsBandAndFoldsNothingBack) {
    // Tones through the encoder and libmpg123, measured by numpy: a tone inside the output's band keeps
    // its level; one above the output's Nyquist frequency must leave nothing (no fold-back alias) within
    // 60 dB of its level anywhere in the output's band.
    if (!numpy_available()) {
        GTEST_SKIP() << "python3 with numpy is not installed";
    }
    struct Case {
        int kbps, output_rate;
        double hz;
        bool passes;
    };
    const Case cases[] = {
        {32, 11025, 1000, true},   {32, 11025, 4000, true},   {32, 11025, 6900, false},
        {32, 11025, 5900, false},  {32, 11025, 8000, false},  {32, 11025, 16000, false},
        {64, 22050, 8000, true},   {64, 22050, 11800, false}, {64, 22050, 13800, false},
        {64, 22050, 18000, false},
    };
    constexpr double kAmplitude = 16000;
    const double input_dbfs = 20 * std::log10(kAmplitude / 32768);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kbps << " kbit/s, " << c.hz << " Hz");
        const Encoded e = encode(sine(44100, 2, 1.5, c.hz, kAmplitude), 2, 44100, c.kbps);
        ASSERT_EQ(e.output_rate, c.output_rate);
        const Decoded d = decode_mpg123(e.bytes);
        if (!d.available) {
            GTEST_SKIP() << "libmpg123 is not part of this build";
        }
        ASSERT_EQ(d.errors, 0) << d.first_error;
        const std::vector<int16_t> y = channel_of(d.pcm, 2, 0);
        const size_t from = static_cast<size_t>(c.output_rate / 4);
        const SpectrumPeak all = numpy_peak(y, c.output_rate, from, 8192, 20, c.output_rate / 2.0);
        ASSERT_TRUE(all.ok);
        if (c.passes) {
            EXPECT_NEAR(all.hz, c.hz, 5.0);
            EXPECT_NEAR(all.dbfs, input_dbfs, 1.0);
        } else {
            EXPECT_LT(all.dbfs, input_dbfs - 60) << "strongest at " << all.hz << " Hz";
        }
    }
}

TEST(Mp3Resampler, TimeKeepsStepAtRatiosThatAreNoInteger) {
    // 44.1 kHz to 16 kHz (48 kbit/s) and to 32 kHz (96 kbit/s): output instants that wander by a
    // ten-thousandth of a sample already leave a 1 kHz tone only about 58 dB above its error.
    for (int kbps : {48, 96}) {
        SCOPED_TRACE(kbps);
        const Encoded e = encode(sine(44100, 2, 4.0, 1000, 16000), 2, 44100, kbps);
        const Decoded d = decode_mpg123(e.bytes);
        if (!d.available) {
            GTEST_SKIP() << "libmpg123 is not part of this build";
        }
        ASSERT_EQ(d.errors, 0) << d.first_error;
        const std::vector<int16_t> y = channel_of(d.pcm, 2, 0);
        const std::vector<int16_t> x = sine(e.output_rate, 1, 4.0, 1000, 16000);
        const size_t from = static_cast<size_t>(e.output_rate) / 2;
        const size_t to = x.size() - static_cast<size_t>(e.output_rate) / 2;
        const int delay = best_delay(x, y, 1300, from, from + 4000);
        EXPECT_GT(snr_db(x, y, delay, from, to), 66.0);
    }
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
