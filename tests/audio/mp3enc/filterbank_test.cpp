// The hybrid filterbank against a double-precision model of the standard's analysis filterbank
// (C[i] = D[i] / 32, 64-point matrixing) and MDCT, and the line properties the rate control relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "audio/mp3enc/window_tables.h"
#include "tests/audio/mp3enc/mp3_check.h"

namespace {

TEST(Mp3Filterbank, WindowMatchesTheStandardsSpotValues) {
    // ISO/IEC 11172-3 Table B.3 at a few places, including the mirrored half.
    EXPECT_NEAR(mp3_window_d(256) / 65536.0, 1.144989014, 1e-9);
    // 224 and 288 lie 32 places to either side of the peak at 256 and have opposite signs, so a
    // mirrored half without the sign change would fail here.
    EXPECT_NEAR(mp3_window_d(224) / 65536.0, -0.572036743, 1e-9);
    EXPECT_NEAR(mp3_window_d(288) / 65536.0, 0.572036743, 1e-9);
    EXPECT_NEAR(mp3_window_d(481) / 65536.0, 0.000396729, 1e-9);
    EXPECT_NEAR(mp3_window_d(448) / 65536.0, 0.003250122, 1e-9);
    EXPECT_NEAR(mp3_window_d(1) / 65536.0, -0.000015259, 1e-9);
}

TEST(Mp3Filterbank, AnalysisMatchesTheDirectForm) {
    // Fixed seeds keep a failure repeatable here and in the tests below.
    std::mt19937 random(5);
    std::vector<int16_t> samples(1200);
    for (auto& s : samples) {
        s = static_cast<int16_t>(static_cast<int>(random() % 65536) - 32768);
    }
    // The direct form reads from position + 225 - 511 up to position + 225. 286 is the lowest
    // position that stays in the buffer (index 0), and 650 reaches 875 of 1200.
    for (int position : {286, 400, 650}) {
        int64_t ours[32];
        mp3enc_window_subband(samples.data(), position, ours);
        for (int i = 0; i < 32; ++i) {
            double sum = 0;
            for (int k = 0; k < 64; ++k) {
                double y = 0;
                for (int j = 0; j < 8; ++j) {
                    const int n = k + 64 * j;
                    // Dividing by 65536 undoes the table's scale, by 32 turns the synthesis window
                    // into the analysis one, and by 32768 brings the samples to 1.0. Time runs
                    // backwards: a larger n reaches an older sample.
                    y += mp3_window_d(n) / 65536.0 / 32.0 * samples[position + 225 - n] / 32768.0;
                }
                sum += std::cos((2 * i + 1) * (k - 16) * M_PI / 64) * y;
            }
            // Subband samples carry 2^32 for 1.0; the Q14 window keeps them within 10^-4 of full scale.
            EXPECT_NEAR(static_cast<double>(ours[i]) / 4294967296.0, sum, 1e-4) << position << " " << i;
        }
    }
}

TEST(Mp3Filterbank, MdctMatchesTheDefinition) {
    std::mt19937 random(9);
    int64_t in[36];
    for (auto& v : in) {
        v = static_cast<int64_t>(random() % (uint64_t{1} << 33)) - (int64_t{1} << 32);
    }
    int64_t ours[18];
    mp3enc_mdct_long(in, ours);
    for (int k = 0; k < 18; ++k) {
        double sum = 0;
        for (int n = 0; n < 36; ++n) {
            // A sine window over 36 inputs, then the cosine sum for line k; the 1/9 is the scale
            // the engine's lines carry.
            sum += std::sin(M_PI / 36 * (n + 0.5)) * static_cast<double>(in[n]) *
                   std::cos(M_PI / 72 * (2 * n + 19) * (2 * k + 1)) / 9;
        }
        // Both sides are divided by 2^32, so the tolerance is relative to a full scale of 1.0.
        EXPECT_NEAR(static_cast<double>(ours[k]) / 4294967296.0, sum / 4294967296.0, 2e-5) << k;
    }
}

TEST(Mp3Filterbank, VectorKernelsMatchThePlainOnesBitForBit) {
    std::mt19937 random(13);
    int64_t matrix[32][16];
    int64_t mdct[18][20];
    for (int trial = 0; trial < 200; ++trial) {
        // Coefficients within Q20 (|c| <= 2^20), inputs over the whole 32-bit range the callers keep to.
        const int32_t limit = trial % 2 ? (1 << 30) : 1000;
        for (auto& row : matrix) {
            for (auto& v : row) {
                v = static_cast<int64_t>(random() % (2u << 20)) - (1 << 20);
            }
        }
        for (auto& row : mdct) {
            for (auto& v : row) {
                v = static_cast<int64_t>(random() % (2u << 20)) - (1 << 20);
            }
        }
        int32_t columns[32];
        for (auto& v : columns) {
            // Draws from -limit up to limit - 1. The span is worked out unsigned, because 2 * 2^30
            // = 2^31 doesn't fit in an int32_t.
            v = static_cast<int32_t>(static_cast<int64_t>(random() % (2u * static_cast<uint32_t>(limit))) -
                                     limit);
        }
        int64_t plain[4][16];
        int64_t fast[4][16];
        mp3enc_matrix_kernel_plain(columns, matrix, plain);
        // The fast kernels return false where the processor lacks the instructions. This first
        // call decides for the whole test, so the later ones must succeed.
        if (!mp3enc_matrix_kernel_fast(columns, matrix, fast)) {
            GTEST_SKIP() << "no vector kernel on this processor";
        }
        // The arrays start uninitialised and are compared whole, so both kernels have to fill
        // every element.
        ASSERT_EQ(std::memcmp(plain, fast, sizeof(plain)), 0) << trial;
        int64_t plain_lines[20];
        int64_t fast_lines[20];
        mp3enc_mdct_kernel_plain(columns, mdct, plain_lines);
        ASSERT_TRUE(mp3enc_mdct_kernel_fast(columns, mdct, fast_lines));
        ASSERT_EQ(std::memcmp(plain_lines, fast_lines, sizeof(plain_lines)), 0) << trial;
        // The window: values below 2^12 (the real ones stay below 2^14 with smaller sums) and samples
        // over the whole 16-bit range.
        int16_t window[8][64];
        for (auto& row : window) {
            for (auto& v : row) {
                // At most 4095 in size: eight products with a sample of -32768 come to 1073479680,
                // which still fits the 32 bit sums.
                v = static_cast<int16_t>(static_cast<int>(random() % 8191) - 4095);
            }
        }
        std::vector<int16_t> samples(512 + 64);
        for (auto& v : samples) {
            // Every third trial uses only the two extreme sample values, which push the sums
            // furthest and would show saturation or a wrong sign in the vector code.
            v = static_cast<int16_t>(trial % 3 == 0 ? ((random() & 1) ? 32767 : -32768)
                                                    : static_cast<int>(random() % 65536) - 32768);
        }
        int32_t plain_sums[64];
        int32_t fast_sums[64];
        const int16_t* oldest = samples.data() + 7 * 64;
        mp3enc_window_kernel_plain(oldest, window, plain_sums);
        ASSERT_TRUE(mp3enc_window_kernel_fast(oldest, window, fast_sums));
        ASSERT_EQ(std::memcmp(plain_sums, fast_sums, sizeof(plain_sums)), 0) << trial;
    }
}

// Encodes `pcm` (mono) one frame at a time and returns the lines of the last coded granule.
std::vector<int64_t> last_lines(int rate, int kbps, int channels, const std::vector<int16_t>& pcm) {
    Mp3EncoderConfig* c = mp3enc_create(rate, channels, kbps);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, 1152)));
    // A rest shorter than a frame is left out. The encoded bytes are ignored, since only the state
    // left by the last frame matters.
    for (size_t at = 0; at + 1152 <= pcm.size(); at += 1152) {
        mp3enc_encode(c, pcm.data() + at, pcm.data() + at, 1152, out.data(), 0);
    }
    // The records hold the granules of the frame coded last; index 0 is the first channel.
    const Mp3CodingRecord& r = c->state->records[c->state->granules - 1][0];
    // Copied before the release below, because the record is part of the engine's state.
    std::vector<int64_t> lines(r.lines, r.lines + kMp3GranuleLines);
    mp3enc_release(c);
    return lines;
}

TEST(Mp3Filterbank, SilenceGivesZeroLines) {
    for (int64_t line : last_lines(44100, 128, 1, std::vector<int16_t>(8 * 1152, 0))) {
        // Exactly zero, so not even a rounding remainder of 1 is allowed for silence.
        ASSERT_EQ(line, 0);
    }
}

TEST(Mp3Filterbank, LinesAboveTheCutOffAreZero) {
    std::mt19937 random(1);
    std::vector<int16_t> noise(8 * 1152);
    for (auto& s : noise) {
        s = static_cast<int16_t>(static_cast<int>(random() % 40000) - 20000);
    }
    const std::vector<int64_t> lines = last_lines(44100, 128, 2, noise);  // cut-off subband 22
    for (int i = 396; i < kMp3GranuleLines; ++i) {
        ASSERT_EQ(lines[static_cast<size_t>(i)], 0) << i;
    }
    EXPECT_NE(lines[395], 0);
}

TEST(Mp3Filterbank, ToneLandsOnItsLines) {
    const std::vector<int16_t> tone = mp3check::channel_of(mp3check::sine(44100, 1, 0.3, 1000, 16000), 1, 0);
    const std::vector<int64_t> lines = last_lines(44100, 128, 1, tone);
    int best = 0;
    for (int i = 1; i < kMp3GranuleLines; ++i) {
        // Lines are signed, so the strongest one is found by magnitude.
        if (std::llabs(lines[static_cast<size_t>(i)]) > std::llabs(lines[static_cast<size_t>(best)])) {
            best = i;
        }
    }
    EXPECT_TRUE(best == 25 || best == 26) << best;
}

}  // namespace
