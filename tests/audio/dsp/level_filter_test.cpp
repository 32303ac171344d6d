/*
 * Tests the level curve by its entries and the level filter by the sound it gives out. The filter
 * tests link a PcmSource to a filter with a chosen curve, pull blocks until an empty one comes or
 * push blocks into a sink, and unlink before the objects go out of scope. What is checked is the
 * peak level against the curve, the number of frames or bytes, the sign of the samples, or the
 * shape of a redrawn half-wave. Sound in formats the filter does not process has to come through
 * with its length unchanged.
 */
#include "audio/dsp/level_filter.h"

#include "audio/dsp/clip_repair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/audio/audio_test_support.h"
#include "tests/audio/dsp/dsp_signals.h"

namespace {

using audio::LevelCurve;
using audio::LevelFilter;
using audio::PCMData;
using audio_test::PcmSource;
using dsp_test::bytes_from;
using dsp_test::samples_of;

// Entry i is the output level for input level i + 1, on a scale where 256 is full scale, so a
// level left unchanged reads i + 1. mapped() below relies on the same layout.
TEST(LevelCurve, EntriesFollowTheSettings) {
    LevelCurve curve;
    EXPECT_TRUE(curve.is_identity());
    // Each of these calls has one setting out of range. A refused call must leave the curve as it
    // was, which the identity check after them proves.
    EXPECT_FALSE(curve.set(300, 0, 0));
    EXPECT_FALSE(curve.set(0, -1, 0));
    EXPECT_FALSE(curve.set(0, 0, 257));
    EXPECT_TRUE(curve.is_identity());

    // Limit 128 leaves levels up to entry 63 alone and flattens those above: entry 127 gives 86
    // instead of 128, and entry 255 gives 129 instead of 256.
    ASSERT_TRUE(curve.set(0, 0, 128));
    EXPECT_FALSE(curve.is_identity());
    EXPECT_EQ(curve.entry(0), 0);
    for (int i = 1; i <= 63; ++i) {
        EXPECT_EQ(curve.entry(i), i + 1) << i;
    }
    EXPECT_EQ(curve.entry(127), 86);
    EXPECT_EQ(curve.entry(255), 129);

    ASSERT_TRUE(curve.set(0, 16, 0));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(curve.entry(i), 0) << i;
    }
    // Above the gate the curve climbs from 0 and meets the unchanged line at entry 65. Entry 16 is
    // 0, entry 64 is 48 * 66 / 49 = 64 in whole numbers, and entry 65 is 66, which is i + 1 again.
    for (int i = 16; i < 65; ++i) {
        EXPECT_EQ(curve.entry(i), (i - 16) * 66 / 49) << i;
    }
    EXPECT_EQ(curve.entry(65), 66);

    ASSERT_TRUE(curve.set(0, 0, 256));
    for (int i = 1; i < 256; ++i) {
        EXPECT_EQ(curve.entry(i), 1) << i;
    }
    // Settings replace the earlier ones rather than add to them, so three zeros bring the identity
    // back even after the strongest limit. map() answers in Q14, hence the factor 16384.
    ASSERT_TRUE(curve.set(0, 0, 0));
    EXPECT_TRUE(curve.is_identity());
    EXPECT_EQ(curve.map(256), 256 * 16384);
}

TEST(LevelCurve, BoosterRaisesAndNegativeCurveLowersLowLevels) {
    LevelCurve boost, cut;
    ASSERT_TRUE(boost.set(64, 0, 0));
    ASSERT_TRUE(cut.set(-64, 0, 0));
    for (int i = 1; i < 200; ++i) {
        EXPECT_GT(boost.entry(i), i + 1) << i;
        EXPECT_LT(cut.entry(i), i + 1) << i;
    }
    // Whichever way the curve bends, full scale stays full scale.
    EXPECT_EQ(boost.entry(255), 256);
    EXPECT_EQ(cut.entry(255), 256);
}

TEST(LevelFilter, IdentityPassesTheProvidersBlocksThemselves) {
    LevelFilter filter;
    filter.set_curve(0, 0, 0);
    PcmSource source;
    // 4000 bytes of 16-bit stereo are 1000 frames, so the 100 frames asked for are the first 400
    // bytes. One pull must be enough: with the identity the filter has no reason to read ahead.
    source.add(audio_test::pattern(4000), 2, 16, 44100);
    audio::connect<PCMData>(&source, &filter);
    const PCMData out = filter.get_data(100);
    EXPECT_EQ(out.frame_count(), 100);
    EXPECT_EQ(source.pulls(), 1);
    EXPECT_EQ(audio_test::bytes_of(out), std::vector<uint8_t>(audio_test::pattern(400)));
    audio::connect<PCMData>(&source, nullptr);
}

// A 441 Hz tone at 44.1 kHz has exactly 100 frames per period, so every half-wave peak is the same
// and each is a control point: the steady output peak is the curve's level for the input peak.
double steady_peak(int curve, int gate, int limit, int amplitude, int bits) {
    LevelFilter filter;
    filter.set_curve(curve, gate, limit);
    PcmSource source;
    const double fraction = static_cast<double>(amplitude) / 32768;
    source.add(bytes_from(dsp_test::sine(441, fraction, 44100, 1, bits, 44100), bits), 1, bits, 44100);
    audio::connect<PCMData>(&source, &filter);
    const std::vector<int> out = samples_of(dsp_test::drain(filter, 4096), bits);
    audio::connect<PCMData>(&source, nullptr);
    int peak = 0;
    // Only the middle half second is measured, which keeps the start and the end of the stream out
    // of the steady peak.
    for (size_t i = 11025; i < 33075; ++i) {
        peak = std::max(peak, std::abs(out[i]));
    }
    // 8-bit peaks are brought to the 16-bit scale, so callers compare both depths with the same
    // expected level.
    return bits == 8 ? peak * 256.0 : peak;
}

// The Part's level mapping, in double, from the curve's entries.
double mapped(const LevelCurve& curve, int a) {
    // Interpolates between the entries on either side of the level. With unchanged entries, a =
    // 3000 gives index 23 and frac 56, so lower is 23 * 128 = 2944, upper is 24 * 128 = 3072, and
    // the result is (72 * 2944 + 56 * 3072) / 128 = 3000.
    const int index = a / 128, frac = a % 128;
    const double lower = index == 0 ? 0 : curve.entry(index - 1) * 128.0;
    // Index 256 is reached only at a = 32768, one past the last entry. There frac is 0, so upper
    // has no weight, but the entry must still not be read.
    const double upper = index == 256 ? 32768 : curve.entry(index) * 128.0;
    return ((128 - frac) * lower + frac * upper) / 128;
}

TEST(LevelFilter, SteadyTonesComeOutAtTheCurvesLevel) {
    struct Case {
        const char* name;
        int curve, gate, limit;
    };
    const Case cases[] = {
        {"limiter", 0, 0, 128},    {"booster", 64, 0, 0}, {"gate", 0, 64, 0},
        {"all three", 32, 16, 64}, {"cut", -96, 0, 0},
    };
    for (const Case& k : cases) {
        LevelCurve curve;
        ASSERT_TRUE(curve.set(k.curve, k.gate, k.limit));
        for (int bits : {16, 8}) {
            for (int amplitude : {3000, 6000, 12000, 24000, 30000}) {
                SCOPED_TRACE(testing::Message() << k.name << " " << bits << " bit, amplitude " << amplitude);
                // The 8-bit tone's peak is what its quantised samples reach.
                const int in_peak =
                    bits == 8 ? static_cast<int>(std::lround(amplitude / 256.0)) * 256 : amplitude;
                // At 8 bits an amplitude of 3000 rounds to 12 steps, a peak of 3072, and the curve
                // has to be asked about that level instead of 3000.
                const double expected = mapped(curve, in_peak);
                const double got = steady_peak(k.curve, k.gate, k.limit, amplitude, bits);
                // The fixed part of the tolerance governs low levels, where 1% would be too
                // strict: one 8-bit step alone is 256. At 16 bits the 1% takes over above an
                // expected 4000.
                EXPECT_NEAR(got, expected, std::max(bits == 8 ? 300.0 : 40.0, expected * 0.01));
            }
        }
    }
}

TEST(LevelFilter, QuietSoundBelowTheGateIsSilenced) {
    // 4000 / 128 lies between levels 31 and 32, well under the gate at 64, so the output must be
    // exactly 0 and not merely quiet.
    EXPECT_EQ(steady_peak(0, 64, 0, 4000, 16), 0);
    EXPECT_NEAR(steady_peak(0, 64, 0, 30000, 16), 30000, 300);
}

// Music-like test sound: tone bursts with swells, pauses and a little noise, per channel.
std::vector<int> program(int frames, int channels, int bits, unsigned salt) {
    std::mt19937 random(salt);
    std::uniform_real_distribution<double> noise(-1, 1);
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Each channel has its own swell length and pitch, so the half-waves of two channels
            // do not line up. The sum stays within 0.65 of full scale, so nothing clips.
            const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * i / (3000.0 + 500 * c));
            const double v =
                envelope * (0.6 * std::sin(2 * M_PI * i * (0.013 + 0.004 * c)) + 0.05 * noise(random));
            out.push_back(static_cast<int>(v * (bits == 8 ? 127 : 32767)));
        }
    }
    return out;
}

TEST(LevelFilter, EveryFrameComesOutPulledOrPushed) {
    struct Format {
        int channels, bits, rate;
    };
    for (const Format f :
         {Format{1, 16, 8000}, Format{2, 16, 22050}, Format{1, 8, 11025}, Format{2, 8, 8000}}) {
        SCOPED_TRACE(testing::Message() << f.channels << " ch " << f.bits << " bit " << f.rate);
        // The 17 extra frames keep the length from being a multiple of the block sizes used below,
        // so a short last block is always part of the test.
        const std::vector<int> in = program(f.rate * 3 + 17, f.channels, f.bits, 7);
        const std::vector<uint8_t> bytes = bytes_from(in, f.bits);
        {
            LevelFilter filter;
            filter.set_curve(48, 8, 96);
            PcmSource source;
            source.add(bytes, f.channels, f.bits, f.rate);
            audio::connect<PCMData>(&source, &filter);
            std::vector<int> blocks;
            EXPECT_EQ(dsp_test::drain(filter, 3000, &blocks).size(), bytes.size());
            for (int n : blocks) {
                EXPECT_LE(n, 3000);
            }
            audio::connect<PCMData>(&source, nullptr);
        }
        {
            LevelFilter filter;
            filter.set_curve(48, 8, 96);
            PcmSource source;
            audio_test::Collector sink;
            audio::connect<PCMData>(&source, &filter);
            audio::connect<PCMData>(&filter, &sink);
            // Bytes in 1000 frames, for example 4000 for 16-bit stereo. Cutting at whole frames
            // matters, since a block holding part of a frame would shift the channels.
            const int piece = 1000 * f.channels * f.bits / 8;
            for (size_t at = 0; at < bytes.size(); at += piece) {
                const size_t n = std::min(bytes.size() - at, static_cast<size_t>(piece));
                source.push(audio_test::pcm(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + n),
                                            f.channels, f.bits, f.rate));
            }
            // The empty block ends the stream. The filter must first hand on what it still holds
            // and then pass the end along, so the sink's last block is empty.
            source.push(PCMData());
            EXPECT_EQ(sink.bytes().size(), bytes.size());
            EXPECT_TRUE(sink.last().empty());
            audio::connect<PCMData>(&filter, nullptr);
            audio::connect<PCMData>(&source, nullptr);
        }
    }
}

TEST(LevelFilter, FullScaleNoiseThroughABoosterDoesNotWrap) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<int> in;
    for (int i = 0; i < 40000; ++i) {
        // Every seventh sample is at full scale, with the sign alternating because i changes
        // parity from one multiple of 7 to the next. These are the samples a strong boost would
        // push past 16 bits first, and wrapping would show as a changed sign.
        in.push_back(i % 7 == 0 ? (i % 2 ? 32767 : -32768) : any(random));
    }
    LevelFilter filter;
    filter.set_curve(256, 0, 0);
    PcmSource source;
    source.add(bytes_from(in, 16), 1, 16, 8000);
    audio::connect<PCMData>(&source, &filter);
    const std::vector<int> out = samples_of(dsp_test::drain(filter, 4096), 16);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // A gain never flips a sample's sign.
        ASSERT_FALSE((in[i] > 0 && out[i] < 0) || (in[i] < 0 && out[i] > 0)) << i;
    }
    audio::connect<PCMData>(&source, nullptr);
}

TEST(LevelFilter, ClippedHalfWavesAreRedrawnBelowFullScale) {
    // A 16-bit tone that would peak at 40000 and was clipped: the curve here is nearly the identity,
    // so what comes out is the repair: the flat tops become arcs that follow the true tone scaled to fit.
    const int rate = 8000, frames = 16000;
    const double hz = 100, amplitude = 40000;
    std::vector<int> in;
    for (int i = 0; i < frames; ++i) {
        // A half-wave has 40 frames, and samples 13 to 27 of it exceed full scale: 40000 *
        // sin(58.5°) is about 34100. That leaves a flat run of 15 samples to repair.
        in.push_back(
            std::clamp(static_cast<int>(amplitude * std::sin(2 * M_PI * hz * i / rate)), -32768, 32767));
    }
    LevelFilter filter;
    filter.set_curve(0, 0, 1);
    PcmSource source;
    source.add(bytes_from(in, 16), 1, 16, rate);
    audio::connect<PCMData>(&source, &filter);
    const std::vector<int> out = samples_of(dsp_test::drain(filter, 4096), 16);
    audio::connect<PCMData>(&source, nullptr);
    ASSERT_EQ(out.size(), in.size());
    const double scale = 32767 / amplitude;
    int peak = 0, flat = 0;
    double worst = 0;
    for (int i = 2000; i < frames - 2000; ++i) {
        peak = std::max(peak, std::abs(out[i]));
        flat += std::abs(out[i]) >= 32767 && std::abs(out[i - 1]) >= 32767;
        // The whole half-wave has to shrink, not just its top. Sample 12 goes in as about 32361
        // while the scaled tone there is about 26509, so leaving the flanks alone would miss by
        // some 5850, far over the 1310 allowed.
        worst = std::max(worst, std::abs(out[i] - scale * amplitude * std::sin(2 * M_PI * hz * i / rate)));
    }
    EXPECT_EQ(flat, 0);  // no flat tops left: at most the apex touches full scale
    EXPECT_GT(peak, 32000);
    EXPECT_LT(worst, 0.04 * 32768);
}

TEST(LevelFilter, ShortClippedRunsAreLeftAlone) {
    // The positive half-wave covers indices 1 to 8 and stays at full scale for only two samples,
    // which is too short a run to count as clipping. The whole array is compared, so the
    // neighbouring samples must not change either.
    std::vector<int> in = {0,     9000, 20000, 30000, 32767,  32767, 30000,
                           20000, 9000, 0,     -9000, -20000, -9000, 0};
    std::vector<int> repaired = in;
    audio::repair_clipped_half_wave(repaired.data(), static_cast<int>(in.size()), 1, 9);
    EXPECT_EQ(repaired, in);
}

TEST(LevelFilter, OtherFormatsPassThroughWithoutPilingUp) {
    LevelFilter filter;
    filter.set_curve(64, 0, 0);
    PcmSource source;
    const std::vector<uint8_t> bytes = audio_test::pattern(6 * 30000);
    source.add(bytes, 2, 24, 44100);
    audio::connect<PCMData>(&source, &filter);
    size_t got = 0;
    for (PCMData b = filter.get_data(4000); !b.empty(); b = filter.get_data(4000)) {
        EXPECT_EQ(b.bits_per_sample, 24);
        // A block may be somewhat larger than the 4000 frames asked for, but not grow with the
        // length of the stream.
        ASSERT_LE(b.frame_count(), 5000);
        got += static_cast<size_t>(b.buffer.length());
    }
    EXPECT_EQ(got, bytes.size());
    audio::connect<PCMData>(&source, nullptr);
}

TEST(LevelFilter, FormatChangeHandsOutTheFirstStreamWhole) {
    LevelFilter filter;
    filter.set_curve(32, 0, 64);
    PcmSource source;
    source.add(bytes_from(program(9000, 1, 16, 1), 16), 1, 16, 8000);
    source.add(bytes_from(program(7000, 2, 8, 2), 8), 2, 8, 8000);
    source.add(audio_test::pattern(3000), 1, 24, 8000);
    audio::connect<PCMData>(&source, &filter);
    int mono16 = 0, stereo8 = 0, other = 0;
    // The conditional picks the counter to add to by sample size, so frames handed out under the
    // wrong format would show in two totals. The last source is 3000 bytes of 24-bit mono, that is
    // 1000 frames.
    for (PCMData b = filter.get_data(1024); !b.empty(); b = filter.get_data(1024)) {
        (b.bits_per_sample == 16 ? mono16 : b.bits_per_sample == 8 ? stereo8 : other) += b.frame_count();
    }
    EXPECT_EQ(mono16, 9000);
    EXPECT_EQ(stereo8, 7000);
    EXPECT_EQ(other, 1000);
    audio::connect<PCMData>(&source, nullptr);
}

TEST(LevelFilter, ALongHalfWaveForcesProgressBeforeTheEnd) {
    // Five seconds of one positive half-wave: nothing can be finished by control points, yet sound
    // must come out before the source has been read to its end.
    LevelFilter filter;
    filter.set_curve(0, 0, 64);
    PcmSource source;
    source.add(bytes_from(std::vector<int>(40000, 1000), 16), 1, 16, 8000);
    audio::connect<PCMData>(&source, &filter);
    const PCMData first = filter.get_data(4096);
    EXPECT_FALSE(first.empty());
    EXPECT_LT(source.pulls(), 8);
    const size_t rest = dsp_test::drain(filter, 4096).size();
    // Giving out sound early must not lose or repeat any: the first block and the rest add up to
    // 40000 samples of two bytes.
    EXPECT_EQ(static_cast<size_t>(first.buffer.length()) + rest, 80000u);
    audio::connect<PCMData>(&source, nullptr);
}

}  // namespace
