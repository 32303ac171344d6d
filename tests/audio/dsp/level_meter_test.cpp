#include "audio/dsp/level_meter.h"

#include <gtest/gtest.h>

#include "device/base/clock.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio::PCMData;
using audio_test::pcm;
using audio_test::samples16;
using device::Clock;

class LevelMeterTest : public ::testing::Test {
  protected:
    void SetUp() override { Clock::use_manual(5000); }
    void TearDown() override { Clock::use_real(); }
    // Pulls one block through the meter, as the player does.
    void pass(const PCMData& block) {
        audio_test::PcmSource source;
        source.add(audio_test::bytes_of(block), block.channels, block.bits_per_sample, block.sample_rate);
        audio::connect<PCMData>(&source, &m_meter);
        const PCMData out = m_meter.get_data(1 << 20);
        EXPECT_EQ(out.buffer.length(), block.buffer.length());
        audio::connect<PCMData>(&source, nullptr);
    }
    audio::LevelMeter m_meter;
};

// 16-bit mono at 150 Hz: steps of 10 frames; step k holds the peak 1000 x (k + 1).
PCMData steps(int count) {
    std::vector<int16_t> samples;
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < 10; ++i) {
            samples.push_back(static_cast<int16_t>(i == 3 ? 1000 * (k + 1) : -50));
        }
    }
    return pcm(samples16(samples), 1, 16, 150);
}

TEST_F(LevelMeterTest, AnswersWithTheValueBeingHeardNow) {
    EXPECT_EQ(m_meter.get_level(), 0.0);
    pass(steps(15));  // one second
    EXPECT_NEAR(m_meter.get_level(), 1000 / 32768.0, 1e-12);
    Clock::advance(200);  // 0.2 s x 15 = value 3
    EXPECT_NEAR(m_meter.get_level(), 4000 / 32768.0, 1e-12);
    Clock::advance(799);
    EXPECT_NEAR(m_meter.get_level(), 15000 / 32768.0, 1e-12);
    Clock::advance(1);  // the record has been heard
    EXPECT_EQ(m_meter.get_level(), 0.0);
}

TEST_F(LevelMeterTest, APauseDoesNotCountAsHeard) {
    pass(steps(15));
    Clock::advance(200);
    m_meter.set_paused(true);
    Clock::advance(10000);
    EXPECT_NEAR(m_meter.get_level(), 4000 / 32768.0, 1e-12);
    m_meter.set_paused(false);
    EXPECT_NEAR(m_meter.get_level(), 4000 / 32768.0, 1e-12);
    Clock::advance(100);
    EXPECT_NEAR(m_meter.get_level(), 5000 / 32768.0, 1e-12);
    m_meter.clear();
    EXPECT_EQ(m_meter.get_level(), 0.0);
}

TEST_F(LevelMeterTest, BlocksQueueBehindEachOther) {
    pass(steps(15));
    pass(pcm(samples16(std::vector<int16_t>(150, 16384)), 1, 16, 150));  // the next second, at half scale
    Clock::advance(1500);
    EXPECT_NEAR(m_meter.get_level(), 0.5, 1e-12);
}

TEST_F(LevelMeterTest, StepSizes) {
    // 44100 Hz: steps of 2940 frames; 16384 frames give 6 values, 0.3715 s.
    std::vector<int16_t> samples(16384, 0);
    samples[16383] = 32767;  // in the short last step
    pass(pcm(samples16(samples), 1, 16, 44100));
    Clock::advance(340);  // value 5
    EXPECT_NEAR(m_meter.get_level(), 32767 / 32768.0, 1e-12);
    Clock::advance(32);  // past 0.3715 s
    EXPECT_EQ(m_meter.get_level(), 0.0);

    // A rate below 15 uses steps of one frame; 8-bit values are read around 128; negatives store 0.
    pass(pcm({0, 192}, 1, 8, 10));
    EXPECT_EQ(m_meter.get_level(), 0.0);
    Clock::advance(100);
    EXPECT_NEAR(m_meter.get_level(), 64 / 128.0, 1e-12);
}

}  // namespace
