// The quantiser: power 3/4 lines, step table, rounding thresholds, the bit-count limit, and the gain search
// seen through whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "audio/mp3enc/power_table.h"
#include "tests/audio/mp3enc/mp3_check.h"

namespace {

// Checks the integer path from a line's power to its quantised value, first piece by piece and
// then inside whole encodes. The early tests pin the 3/4 power and its chord table, then the step
// table that turns a gain into a multiplier or divisor, then the rounding built on both. Tests
// that use a bare state must fill its steps before reading them. The last ones look at the gains
// and bit counts that encoding leaves in the state's records.
TEST(Mp3Quantizer, PowerFollowsThreeQuartersClosely) {
    EXPECT_EQ(mp3enc_pow34(0), 0u);  // silence must stay silent at any gain
    EXPECT_EQ(mp3enc_pow34(1), 256u);
    // Results carry 8 fraction bits: 2^16 to the power 3/4 is 2^12, times 256 gives 1048576.
    EXPECT_NEAR(static_cast<double>(mp3enc_pow34(uint64_t{1} << 16)), 1048576.0, 4.0);
    std::mt19937_64 random(4);
    for (int bit = 1; bit < 36; ++bit) {
        for (int trial = 0; trial < 200; ++trial) {
            // Each pass draws from one octave, 2^bit up to just below 2^(bit + 1), so small powers
            // are tested as densely as large ones and the last octave ends right below 2^36.
            const uint64_t v = (uint64_t{1} << bit) + random() % (uint64_t{1} << bit);
            const double exact = 256.0 * std::pow(static_cast<double>(v), 0.75);
            // Near 16 the final truncation to an integer dominates.
            ASSERT_NEAR(static_cast<double>(mp3enc_pow34(v)) / exact, 1.0, bit < 8 ? 1.5e-3 : 5e-4) << v;
        }
    }
    // Loud lines up to 16.0 (2^36) keep their size; beyond they are coded as 16.0.
    EXPECT_GT(mp3enc_pow34(uint64_t{3} << 32), mp3enc_pow34(uint64_t{1} << 32));
    EXPECT_EQ(mp3enc_pow34(kMp3PowerCap * 2), mp3enc_pow34(kMp3PowerCap));
}

// Each octave is cut into 8 equal pieces, and entry 8 * m + j covers 2^m * (1 + j/8) up to the
// next piece. For m = 4, j = 0 that is 16 to 18. The line through both curve points is stored at
// scale 2^22, with slope and intercept truncated, not rounded. The intercept is positive because
// the curve is concave, so the unsigned cast holds.
TEST(Mp3Quantizer, PowerSegmentsAreChords) {
    const Mp3PowerTable& table = mp3_power_table();
    for (int m : {4, 17, 35}) {
        for (int j = 0; j < 8; ++j) {
            const long double a = std::ldexp(1.0L + j / 8.0L, m);
            const long double b = std::ldexp(1.0L + (j + 1) / 8.0L, m);
            const long double fa = std::pow(2.0L, 22) * std::pow(a, 0.75L);
            const long double fb = std::pow(2.0L, 22) * std::pow(b, 0.75L);
            const long double slope = (fb - fa) / (b - a);
            EXPECT_EQ(table.segments[8 * m + j].slope, static_cast<uint64_t>(slope));
            EXPECT_EQ(table.segments[8 * m + j].intercept, static_cast<uint64_t>(fa - slope * a));
        }
    }
}

// A step's size is 16384 * 2^(3/16 * |gain - 210|), truncated: gain 209 gives 16384 * 1.1388 =
// 18657. Positive entries multiply; from gain 210 on the sign turns negative and marks a divisor,
// so code that reads the table must branch on the sign.
TEST(Mp3Quantizer, StepTable) {
    Mp3EncoderState* s = new Mp3EncoderState{};
    mp3enc_make_steps(s);
    EXPECT_EQ(s->steps[0], 11680892270171214);
    EXPECT_EQ(s->steps[180], 808562);
    EXPECT_EQ(s->steps[209], 18657);
    EXPECT_EQ(s->steps[210], -16384);
    EXPECT_LT(s->steps[329], 0);
    delete s;
}

TEST(Mp3Quantizer, RoundsWithTheFixedOffset) {
    Mp3EncoderState* s = new Mp3EncoderState{};
    mp3enc_make_steps(s);
    std::mt19937_64 random(3);
    std::vector<uint64_t> powered(kMp3GranuleLines);
    std::vector<int32_t> q(kMp3GranuleLines);
    for (int gain : {120, 180, 209, 210, 230, 255}) {
        const int64_t step = s->steps[gain];
        for (auto& x : powered) {
            // Low gains scale up so strongly that the input range has to shrink: at gain 120 a
            // value of 2^28 becomes 2^-4 * 2^16.875, about 7500, while 2^34 would give roughly
            // 480000.
            x = random() % (uint64_t{1} << (gain < 150 ? 28 : 34));
        }
        mp3enc_quantize(powered.data(), q.data(), kMp3GranuleLines, step);
        for (int i = 0; i < kMp3GranuleLines; ++i) {
            // q = |xr|^(3/4) x 2^(-3/16 (gain - 210)) + 0.4054, xr^(3/4) being powered / 2^32.
            const long double exact = static_cast<long double>(powered[i]) / std::pow(2.0L, 32) *
                                          std::pow(2.0L, -0.1875L * (gain - 210)) +
                                      0.4054L;
            // The step is a truncated integer, so a value close to a rounding boundary may land on
            // the neighbouring integer; hence the tolerance of 1.
            EXPECT_NEAR(static_cast<double>(q[i]), std::floor(static_cast<double>(exact)), 1.0) << gain;
        }
    }
    // Below the zero threshold the value is 0 (divisor steps from gain 210).
    powered.assign(kMp3GranuleLines, 0);
    // At gain 210 the power is divided by 16384 and then by 2^18: 155872 / 262144 is about 0.5946,
    // which the 0.4054 offset lifts to 1. The two inputs sit on either side of that edge.
    powered[0] = uint64_t{155871} * 16384 - 1;
    powered[1] = uint64_t{155872} * 16384;  // the first value that rounds up to 1
    mp3enc_quantize(powered.data(), q.data(), kMp3GranuleLines, s->steps[210]);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 1);
    delete s;
}

TEST(Mp3Quantizer, EveryFormGivesTheBitsOfTheReference) {
    // The branch-free plain form and the AVX2 form against the form with the zero test, at every gain,
    // for powered values of the real range, around the zero thresholds and of the whole 64-bit range.
    Mp3EncoderState* s = new Mp3EncoderState{};
    mp3enc_make_steps(s);
    std::mt19937_64 random(7);
    std::vector<uint64_t> powered(kMp3GranuleLines);
    for (int gain = 0; gain < 330; ++gain) {
        const int64_t step = s->steps[gain];
        // Both branches describe the same edge, as a quotient when the step multiplies and as a
        // product when it divides. At gain 210 it is 155871 * 16384.
        const uint64_t threshold = step > 0 ? static_cast<uint64_t>(int64_t{41841255288039} / step)
                                            : 155871 * static_cast<uint64_t>(-step);
        for (size_t i = 0; i < powered.size(); ++i) {
            switch (i % 4) {
                case 0:
                    powered[i] = random() % (uint64_t{1} << 36);
                    break;
                case 1:
                    // At the lowest gain the quotient is 0, so subtracting 32 can wrap around to
                    // values near 2^64; the forms must agree on those too.
                    powered[i] = threshold + random() % 64 - 32;
                    break;
                case 2:
                    // A multiplying step gives q = power * step / 2^46, so this bound keeps
                    // results below about 8206. Divisor steps take the full 64-bit range instead.
                    powered[i] =
                        step > 0 ? random() % (uint64_t{8206} << 46) / static_cast<uint64_t>(step) : random();
                    break;
                default:
                    // Alternates between zero and the three largest 64-bit values, where an
                    // overflow would show.
                    powered[i] = (i % 8 == 3) ? 0 : ~uint64_t{0} - random() % 3;
            }
        }
        for (int count : {kMp3GranuleLines, 574, 3}) {
            // Every output starts at -1 and the whole vectors are compared, so a form that writes
            // past count is caught as well as one that computes a wrong value.
            std::vector<int32_t> reference(kMp3GranuleLines, -1);
            mp3enc_quantize_reference(powered.data(), reference.data(), count, step);
            std::vector<int32_t> plain(kMp3GranuleLines, -1);
            mp3enc_quantize_plain(powered.data(), plain.data(), count, step);
            ASSERT_EQ(plain, reference) << gain << " " << count;
            std::vector<int32_t> fast(kMp3GranuleLines, -1);
            // A false return skips only this comparison; the plain and dispatched forms are still
            // checked.
            if (mp3enc_quantize_fast(powered.data(), fast.data(), count, step)) {
                ASSERT_EQ(fast, reference) << gain << " " << count;
            }
            std::vector<int32_t> dispatched(kMp3GranuleLines, -1);
            mp3enc_quantize(powered.data(), dispatched.data(), count, step);
            ASSERT_EQ(dispatched, reference) << gain << " " << count;
        }
    }
    delete s;
}

TEST(Mp3Quantizer, CountIsRefusedAboveTheLargestValue) {
    Mp3EncoderConfig* c = mp3enc_create(44100, 1, 128);
    ASSERT_NE(c, nullptr);
    Mp3EncoderState* s = c->state;
    mp3enc_make_steps(s);
    mp3enc_make_region_table(s);
    // No encode has run on this state, which is why the step and region tables are built by hand
    // above. At gain 0 the single line would quantise to about 2^41, and the count answers 100000,
    // far more than a 12-bit length can hold. At gain 255 it scales to about 0.01 and rounds to 0.
    std::vector<uint64_t> powered(kMp3GranuleLines, 0);
    powered[10] = uint64_t{1} << 34;
    Mp3CodingRecord* r = &s->records[0][0];
    mp3enc_reset_record(r);
    r->global_gain = 0;
    EXPECT_EQ(mp3enc_count_bits(s, r->quantised, powered.data(), r), 100000);
    r->global_gain = 255;
    EXPECT_EQ(mp3enc_count_bits(s, r->quantised, powered.data(), r), 0);  // everything quantises to 0
    mp3enc_release(c);
}

TEST(Mp3Quantizer, IdenticalChannelsLeaveTheSideSilent) {
    Mp3EncoderConfig* c = mp3enc_create(44100, 2, 128);
    ASSERT_NE(c, nullptr);
    const std::vector<int16_t> tone = mp3check::channel_of(mp3check::sine(44100, 1, 0.2, 700, 10000), 1, 0);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, 1152)));
    // Only whole 1152-sample blocks are fed and the stream is not finished, so the records below
    // still describe a frame of the tone.
    for (size_t at = 0; at + 1152 <= tone.size(); at += 1152) {
        ASSERT_GE(mp3enc_encode(c, tone.data() + at, tone.data() + at, 1152, out.data(), 0), 0);
    }
    for (int gr = 0; gr < 2; ++gr) {
        // With mid/side coding, record 1 holds half the scaled difference of the channels, which
        // is zero here. It must cost no bits and carry the gain of silence, 210.
        const Mp3CodingRecord& side = c->state->records[gr][1];
        EXPECT_EQ(side.global_gain, 210);
        EXPECT_EQ(side.part2_3_length, 0);
        EXPECT_GT(c->state->records[gr][0].part2_3_length, 0);
        // The side information stores this length in 12 bits, so 4095 is the most it can say.
        EXPECT_LE(c->state->records[gr][0].part2_3_length, 4095);
    }
    mp3enc_release(c);
}

TEST(Mp3Quantizer, SilentGranulesKeepTheirGain) {
    Mp3EncoderConfig* c = mp3enc_create(22050, 1, 32);
    ASSERT_NE(c, nullptr);
    std::vector<int16_t> zeros(576, 0);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, 576)));
    for (int i = 0; i < 6; ++i) {
        mp3enc_encode(c, zeros.data(), nullptr, 576, out.data(), 0);
    }
    // The record shows 210, yet previous_gain stays at 180: the gain of silence must not become
    // the starting point for the next audible granule.
    EXPECT_EQ(c->state->records[0][0].global_gain, 210);
    EXPECT_EQ(c->state->previous_gain[0], 180);  // the first search will start at 180
    EXPECT_EQ(c->state->gain_step, 4);
    mp3enc_release(c);
}

}  // namespace
