// Odd input for every playback DSP stage, and settings changed from another thread while the player
// pulls: nothing may crash, hang, lose or invent sound, or race.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "audio/dsp/equalizer_pcm.h"
#include "audio/dsp/fast_play.h"
#include "audio/dsp/level_filter.h"
#include "audio/dsp/stretch_filter.h"
#include "audio/pipeline/null_processor.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/dsp/dsp_signals.h"

namespace {

using audio::PCMData;
using audio_test::PcmSource;

// The playback chain of the document, pulled from its last stage.
struct Chain {
    PcmSource source;
    audio::NullProcessor head;
    audio::EqualizerPCM bands[3];
    audio::FastPlay fast;
    audio::StretchFilter stretch;
    audio::LevelFilter level;
    Chain() {
        const double centres[] = {100, 1000, 8000};
        for (int i = 0; i < 3; ++i) {
            bands[i].set_frequency(centres[i]);
            bands[i].set_gain(6 - 4 * i);
        }
        level.set_curve(40, 8, 64);
        audio::connect<PCMData>(&source, &head);
        audio::connect<PCMData>(&head, &bands[0]);
        audio::connect<PCMData>(&bands[0], &bands[1]);
        audio::connect<PCMData>(&bands[1], &bands[2]);
        audio::connect<PCMData>(&bands[2], &fast);
        audio::connect<PCMData>(&fast, &stretch);
        audio::connect<PCMData>(&stretch, &level);
    }
    ~Chain() {
        audio::connect<PCMData>(&stretch, nullptr);
        audio::connect<PCMData>(&fast, nullptr);
        for (auto& band : bands) {
            audio::connect<PCMData>(&band, nullptr);
        }
        audio::connect<PCMData>(&head, nullptr);
        audio::connect<PCMData>(&source, nullptr);
    }
};

TEST(DspRobustness, OddFormatsAndLengthsPassTheChain) {
    struct Segment {
        int channels, bits, rate;
        size_t bytes;
    };
    const Segment segments[] = {
        {2, 16, 44100, 40001},     {1, 8, 8000, 3},     {3, 16, 22050, 9000},
        {2, 24, 48000, 12000},     {1, 16, 0, 5000},    {2, 16, 1, 4000},
        {1, 16, 2000000000, 6000}, {1, 12, 8000, 3000}, {2, 8, 11025, 30000},
        {1, 16, 8000, 1},          {0, 0, 0, 100},  // last: a format without frames ends what the test source
                                                    // serves
    };
    std::mt19937 random(5);
    for (double speed : {1.0, 0.5, 1.5}) {
        for (int stretch : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "speed " << speed << " stretch " << stretch);
            Chain chain;
            chain.fast.set_rate(speed);
            chain.stretch.set_factor(stretch);
            for (const Segment& s : segments) {
                std::vector<uint8_t> bytes(s.bytes);
                for (auto& b : bytes) {
                    b = static_cast<uint8_t>(random());
                }
                chain.source.add(bytes, s.channels, s.bits, s.rate);
            }
            const std::vector<uint8_t> out = dsp_test::drain(chain.level, 3000);
            EXPECT_GT(out.size(), 0u);
            EXPECT_LT(out.size(), 10 * 120000u);
        }
    }
}

TEST(DspRobustness, SettingsChangeWhileThePlayerPulls) {
    Chain chain;
    chain.source.add(dsp_test::bytes_from(dsp_test::sine(440, 0.5, 44100 * 4, 2, 16, 44100), 16), 2, 16,
                     44100);
    constexpr int kMaximum = 4410;
    std::atomic<bool> done{false};
    int64_t frames = 0;
    int bad_blocks = 0;
    std::thread player([&] {
        for (int pulls = 0; pulls < 100000; ++pulls) {
            const PCMData block = chain.level.get_data(kMaximum);
            if (block.empty()) {
                break;
            }
            // Every block is whole frames of the source's format, no more than was asked for.
            const bool valid = block.channels == 2 && block.bits_per_sample == 16 &&
                               block.sample_rate == 44100 && block.buffer.length() % 4 == 0 &&
                               block.frame_count() <= kMaximum;
            bad_blocks += valid ? 0 : 1;
            frames += block.frame_count();
        }
        done = true;
    });
    for (int i = 0; !done; ++i) {
        chain.bands[i % 3].set_gain(i % 5 - 2);
        chain.bands[(i + 1) % 3].set_bandwidth(0.5 + i % 3);
        chain.fast.set_rate(i % 2 ? 1.0 : 1.25);
        chain.stretch.set_factor(1 + i % 2);
        chain.level.clear_state();
        chain.level.set_curve(i % 64, i % 16, i % 100);
        chain.bands[i % 3].reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    player.join();
    EXPECT_EQ(bad_blocks, 0);
    // 4 s of sound, played between 1.25 times as fast (3.2 s) and stretched to twice its length (8 s):
    // whatever the changes, nothing is lost or invented beyond that.
    EXPECT_GE(frames, int64_t(44100 * 3.2 * 0.95));
    EXPECT_LE(frames, int64_t(44100 * 8 * 1.05));
}

}  // namespace
