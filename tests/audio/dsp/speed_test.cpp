/*
 * Tests the two stages that change playing speed, first each alone and then chained. FastPlay
 * skips or repeats frames, which changes length and pitch together, while StretchFilter doubles
 * the length and keeps the pitch. speed_stages() splits a speed and a pitch lock into one setting
 * for each stage, and SpeedChain links them so that pulling from the stretch draws sound through
 * both. Numbered frames show exactly which input was taken; tones show length, pitch and loudness.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/dsp/fast_play.h"
#include "audio/dsp/speed_stages.h"
#include "audio/dsp/stretch_filter.h"
#include "foundation/fatal.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/dsp/dsp_signals.h"

namespace {

using audio::FastPlay;
using audio::PCMData;
using audio::StretchFilter;
using audio_test::PcmSource;

// Frames numbered 0, 1, 2, ... in 16-bit mono, so the output shows which input frames were taken.
std::vector<int> numbered(int frames) {
    std::vector<int> v;
    for (int i = 0; i < frames; ++i) {
        v.push_back(i);
    }
    return v;
}

TEST(FastPlay, DropsAndRepeatsFramesAtTheRate) {
    struct Case {
        double rate;
        std::vector<int> frames;
        double position;
    };
    // The read position advances by the rate and its whole part names the frame. At 1.5 it goes 0,
    // 1.5, 3, 4.5, 6, 7.5, 9 and takes frames 0, 1, 3, 4, 6, 7, 9. The next would be 10.5, which
    // is 0.5 into the following block of frames, and that remainder is what is carried over.
    const Case cases[] = {
        {2.0, {0, 2, 4, 6, 8}, 0.0},
        {1.5, {0, 1, 3, 4, 6, 7, 9}, 0.5},
        {0.5,
         {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9},
         -0.5},  // next block starts half a frame early
        {3.0, {0, 3, 6, 9}, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rate);
        double position = 0.0;
        const PCMData in = audio_test::pcm(dsp_test::bytes_from(numbered(10), 16), 1, 16, 8000);
        // position is read and written by the call. Without carrying it over, each block would
        // start on its first frame again and the rate would drift at block borders.
        const PCMData out = FastPlay::resample(in, k.rate, position);
        EXPECT_EQ(dsp_test::samples_of(audio_test::bytes_of(out), 16), k.frames);
        EXPECT_DOUBLE_EQ(position, k.position);
    }
}

TEST(FastPlay, SetRateRestartsTheReadPositionOnlyOnChange) {
    FastPlay stage;
    // set_rate() answers true only when the rate really changes. A new stage already runs at 1.0,
    // and a negative rate or NaN is refused and leaves 1.5 in force.
    EXPECT_FALSE(stage.set_rate(1.0));
    EXPECT_TRUE(stage.set_rate(1.5));
    EXPECT_FALSE(stage.set_rate(1.5));
    EXPECT_FALSE(stage.set_rate(-1.0));
    EXPECT_FALSE(stage.set_rate(std::nan("")));
    EXPECT_DOUBLE_EQ(stage.rate(), 1.5);
}

TEST(FastPlay, RateZeroHoldsWithSilenceWithoutConsuming) {
    FastPlay stage;
    PcmSource source;
    source.add(audio_test::pattern(4000), 2, 16, 8000);
    audio::connect<PCMData>(&source, &stage);
    ASSERT_EQ(stage.get_data(100).frame_count(), 100);  // learns the format at rate 1
    // Zero is a valid rate, unlike a negative one. The stage then makes silence in the format it
    // has learned and must not ask its source for anything.
    stage.set_rate(0.0);
    const int pulls = source.pulls();
    for (int i = 0; i < 50; ++i) {
        const PCMData out = stage.get_data(256);
        ASSERT_EQ(out.frame_count(), 256);
        ASSERT_EQ(out.channels, 2);
        EXPECT_EQ(dsp_test::samples_of(audio_test::bytes_of(out), 16), std::vector<int>(512, 0));
    }
    EXPECT_EQ(source.pulls(), pulls);
    stage.set_rate(1.0);
    // 1000 frames went in and 100 were taken before the hold, so 900 frames, or 3600 bytes, have
    // to remain.
    EXPECT_EQ(dsp_test::drain(stage, 1000).size(), 4000u - 400u);  // nothing was consumed while held
    audio::connect<PCMData>(&source, nullptr);
}

TEST(FastPlay, PushedStreamIsResampledAndItsEndPasses) {
    FastPlay stage;
    stage.set_rate(2.0);
    PcmSource source;
    audio_test::Collector sink;
    audio::connect<PCMData>(&source, &stage);
    audio::connect<PCMData>(&stage, &sink);
    source.push(audio_test::pcm(dsp_test::bytes_from(numbered(10), 16), 1, 16, 8000));
    source.push(PCMData());
    EXPECT_EQ(dsp_test::samples_of(sink.bytes(), 16), (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_TRUE(sink.last().empty());
    audio::connect<PCMData>(&stage, nullptr);
    audio::connect<PCMData>(&source, nullptr);
}

// The chain the document builds for speed: source -> fast play -> stretch, pulled like the player.
struct SpeedChain {
    PcmSource source;
    FastPlay fast;
    StretchFilter stretch;
    SpeedChain(double speed, bool pitch_lock) {
        const audio::SpeedStages stages = audio::speed_stages(speed, pitch_lock);
        fast.set_rate(stages.fast_play_rate);
        stretch.set_factor(stages.stretch_factor);
        audio::connect<PCMData>(&source, &fast);
        audio::connect<PCMData>(&fast, &stretch);
    }
    // Unlinks in the destructor's body, while all three members are still alive. The stretch is
    // the end that gets pulled, so it has no consumer to unlink.
    ~SpeedChain() {
        audio::connect<PCMData>(&fast, nullptr);
        audio::connect<PCMData>(&source, nullptr);
    }
};

TEST(Speed, LengthFollowsTheRatioAndPitchFollowsTheLock) {
    struct Case {
        double speed;
        bool pitch_lock;
        double length_ratio;  // output frames / input frames
        double pitch_ratio;   // output frequency / input frequency
    };
    // Without the lock, length is 1 / speed and pitch follows speed. With it, pitch stays at 1 and
    // length changes only by whole factors: 0.6 doubles just as 0.5 does, and 1.5 plays at normal
    // length.
    const Case cases[] = {
        {0.5, false, 2.0, 0.5}, {0.75, false, 1 / 0.75, 0.75}, {1.5, false, 1 / 1.5, 1.5},
        {2.0, false, 0.5, 2.0}, {0.5, true, 2.0, 1.0},         {0.6, true, 2.0, 1.0},
        {1.0, true, 1.0, 1.0},  {1.5, true, 1.0, 1.0},
    };
    struct Format {
        int channels, bits;
    };
    for (const Format f : {Format{1, 16}, Format{2, 16}, Format{1, 8}}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << "speed " << k.speed << (k.pitch_lock ? " locked " : " ")
                                            << f.channels << " ch " << f.bits << " bit");
            const int rate = 22050, frames = rate;  // one second
            const double hz = 440;
            SpeedChain chain(k.speed, k.pitch_lock);
            chain.source.add(
                dsp_test::bytes_from(dsp_test::sine(hz, 0.5, frames, f.channels, f.bits, rate), f.bits),
                f.channels, f.bits, rate);
            const std::vector<int> out = dsp_test::samples_of(dsp_test::drain(chain.stretch, 4096), f.bits);
            // out holds the samples of all channels interleaved, so its size is divided by the
            // channel count to get frames.
            const double out_frames = static_cast<double>(out.size()) / f.channels;
            // 0.002 of 22050 frames allows about 44 frames of difference, a small amount for what
            // the stages may add or lose at the ends.
            EXPECT_NEAR(out_frames / frames, k.length_ratio, 0.002);
            for (int c = 0; c < f.channels; ++c) {
                const double found = dsp_test::dominant_frequency(out, f.channels, c, rate, 100, 1500, 20);
                EXPECT_NEAR(found / (hz * k.pitch_ratio), 1.0, 0.01) << "channel " << c;
            }
        }
    }
}

TEST(StretchFilter, DoublesAStreamExactlyAndKeepsItsSound) {
    // A tone with a slow swell: the output must hold twice the frames, and its loudness envelope must
    // follow the input's stretched in time (no stretch dropped or sped up).
    const int rate = 16000, frames = 24000;
    std::vector<int> in;
    for (int i = 0; i < frames; ++i) {
        // The envelope rises from 0.2 to 0.8, so a stretch of sound can be told from its
        // neighbours by its loudness.
        const double envelope = 0.2 + 0.6 * i / frames;
        in.push_back(static_cast<int>(envelope * 30000 * std::sin(2 * M_PI * 220 * i / rate)));
    }
    SpeedChain chain(0.5, true);
    chain.source.add(dsp_test::bytes_from(in, 16), 1, 16, rate);
    const std::vector<int> out = dsp_test::samples_of(dsp_test::drain(chain.stretch, 1000), 16);
    ASSERT_EQ(out.size(), 2 * in.size());
    for (int piece = 1; piece < 10; ++piece) {
        auto peak = [](const std::vector<int>& v, size_t from, size_t count) {
            int p = 0;
            for (size_t i = from; i < from + count; ++i) {
                p = std::max(p, std::abs(v[i]));
            }
            return p;
        };
        const size_t at = static_cast<size_t>(piece) * frames / 10;
        // Input frame at belongs at output frame 2 * at, and the window doubles with it. From one
        // piece to the next the peak grows by 0.06 * 30000 = 1800, more than the 1500 allowed, so
        // sound misplaced by a whole piece fails.
        EXPECT_NEAR(peak(out, 2 * at, 800), peak(in, at, 400), 30000 * 0.05) << piece;
    }
}

TEST(StretchFilter, FactorOnePassesTheCollectedInput) {
    StretchFilter stretch;
    PcmSource source;
    // 15001 frames are not a multiple of the 999 asked for at a time, so a short last block is
    // covered. The factor is never set here, which makes this a test of the default as well.
    const std::vector<uint8_t> bytes = audio_test::pattern(30002);
    source.add(bytes, 1, 16, 8000);
    audio::connect<PCMData>(&source, &stretch);
    EXPECT_EQ(dsp_test::drain(stretch, 999), bytes);
    audio::connect<PCMData>(&source, nullptr);
}

TEST(StretchFilter, OtherFormatsPassUnchangedAtFactorTwo) {
    for (const int bits : {24, 32}) {
        StretchFilter stretch;
        stretch.set_factor(2);
        PcmSource source;
        // 9000 stereo frames of 3 or 4 bytes a sample. The bytes must come out once and unchanged,
        // although the factor asks for twice the length.
        const std::vector<uint8_t> bytes = audio_test::pattern(static_cast<size_t>(bits / 8) * 2 * 9000);
        source.add(bytes, 2, bits, 8000);
        audio::connect<PCMData>(&source, &stretch);
        std::vector<int> blocks;
        EXPECT_EQ(dsp_test::drain(stretch, 1000, &blocks), bytes);
        // Collected input is handed on once past the threshold instead of piling up.
        EXPECT_GT(blocks.size(), 5u);
        audio::connect<PCMData>(&source, nullptr);
    }
}

TEST(StretchFilter, FormatChangeFlushesTheFirstStreamWhole) {
    StretchFilter stretch;
    stretch.set_factor(2);
    PcmSource source;
    source.add(dsp_test::bytes_from(dsp_test::sine(300, 0.4, 5000, 1, 16, 8000), 16), 1, 16, 8000);
    source.add(dsp_test::bytes_from(dsp_test::sine(300, 0.4, 7000, 2, 16, 11025), 16), 2, 16, 11025);
    audio::connect<PCMData>(&source, &stretch);
    int mono = 0, stereo = 0;
    // A pull never mixes the two formats, so counting by channel number separates the streams. The
    // 5000 and 7000 frames must each come out doubled, with the first stream finished before the
    // second begins.
    for (PCMData b = stretch.get_data(700); !b.empty(); b = stretch.get_data(700)) {
        (b.channels == 1 ? mono : stereo) += b.frame_count();
        ASSERT_LE(b.frame_count(), 700);
    }
    EXPECT_EQ(mono, 10000);
    EXPECT_EQ(stereo, 14000);
    audio::connect<PCMData>(&source, nullptr);
}

// A StretchFilter can only be pulled; pushing a block into it ends the process. EXPECT_EXIT runs
// the statement in a child process, so the test run itself goes on, and it checks both the exit
// code and the text on stderr.
TEST(StretchFilterDeathTest, PushIsABrokenRule) {
    EXPECT_EXIT(
        {
            StretchFilter stretch;
            stretch.on_data(PCMData());
        },
        ::testing::ExitedWithCode(kFatalExitCode), "LevelFilter::on_data");
}

}  // namespace
