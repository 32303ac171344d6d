/*
 * Sends hand-made blocks through the recording stages one at a time and checks the sound that
 * comes out or the value a stage measured. A helper links a stage to a fresh collector for one
 * block and unlinks it again. The stages keep their state between blocks, such as the mute flag,
 * the level, the silence time and the total time, so the order of the calls within a test matters.
 * Comparing buffer addresses shows whether a stage passed a block on or made a copy.
 */
#include <gtest/gtest.h>

#include "audio/record/level_meter_record.h"
#include "audio/record/muter.h"
#include "audio/record/record_level_control.h"
#include "audio/record/record_level_control_soft.h"
#include "audio/record/time_meter.h"
#include "tests/audio/audio_test_support.h"

namespace {

using audio::PCMData;
using audio_test::Collector;
using audio_test::pcm;
using audio_test::samples16;
using audio_test::to_samples16;

// Pushes one block through a stage and returns what came out behind it.
PCMData through(audio::Processor<PCMData, PCMData>& stage, const PCMData& block) {
    Collector sink;
    audio::connect<PCMData>(&stage, &sink);
    stage.on_data(block);
    // The sink is a local while the stage lives on in the caller, so the link has to go before the
    // function returns.
    audio::connect<PCMData>(&stage, nullptr);
    return sink.last();
}

TEST(MuterTest, SilencesOnlyWhileMuted) {
    audio::Muter muter;
    const PCMData loud16 = pcm(samples16({1000, -1000, 5}), 1, 16, 8000);
    const PCMData loud8 = pcm({0, 255, 7}, 1, 8, 8000);
    // The same address means an unmuted block goes through without a copy.
    EXPECT_EQ(through(muter, loud16).buffer.data(), loud16.buffer.data());
    muter.set_muted(true);
    EXPECT_TRUE(muter.is_muted());
    EXPECT_EQ(audio_test::bytes_of(through(muter, loud16)), std::vector<uint8_t>(6, 0));
    // 8-bit samples are unsigned with their middle at 128, so silence is 128 there and 0 in 16
    // bits.
    EXPECT_EQ(audio_test::bytes_of(through(muter, loud8)), std::vector<uint8_t>(3, 128));
    EXPECT_EQ(through(muter, loud8).sample_rate, 8000);
    EXPECT_TRUE(through(muter, PCMData()).empty());
}

TEST(RecordLevelControlTest, FactorsFollowTheTwoLines) {
    struct Case {
        double level, factor;
    };
    // The lines meet at level 0.5 with factor 1. Below it the factor is 0.05 + 1.9 * level, so
    // 0.25 gives 0.525; above it, 1 + 18 * (level - 0.5), so 0.75 gives 5.5.
    for (const Case& c :
         {Case{0.0, 0.05}, Case{0.25, 0.525}, Case{0.5, 1.0}, Case{0.75, 5.5}, Case{1.0, 10.0}}) {
        EXPECT_NEAR(audio::RecordLevelControlSoft::factor_for(c.level), c.factor, 1e-12) << c.level;
    }
}

TEST(RecordLevelControlTest, ScalesAndClampsEverySample) {
    struct Case {
        double level;
        std::vector<int16_t> in, out;
    };
    // At level 1 the factor is 10, so 4000 becomes 40000 and is held at 32767. At level 0 it is
    // 0.05, and fractions are cut off: 19 gives 0.95 and thus 0, and 32767 gives 1638. The last
    // case is half a stereo frame, and its single sample is scaled all the same.
    const Case cases16[] = {
        {1.0, {4000, -4000, 100, -3}, {32767, -32768, 1000, -30}},
        {0.0, {1000, -1000, 19, 32767}, {50, -50, 0, 1638}},
        {0.5000001, {10000, -10000}, {10000, -10000}},  // copied, factor just above 1
        {-3.0, {1000}, {50}},                           // clamped to level 0
    };
    for (const Case& c : cases16) {
        audio::RecordLevelControl control;
        control.set_level(c.level);
        const PCMData out = through(control, pcm(samples16(c.in), 2, 16, 8000));
        EXPECT_EQ(to_samples16(audio_test::bytes_of(out)), c.out) << c.level;
        EXPECT_EQ(out.channels, 2);
    }
    audio::RecordLevelControl control;
    control.set_level(1.0);
    // 8-bit samples are scaled around 128: 130 is 2 above the middle and becomes 128 + 20 = 148,
    // while 0 and 255 stay at the ends of the range and 128 does not move.
    EXPECT_EQ(audio_test::bytes_of(through(control, pcm({0, 255, 128, 130}, 1, 8, 8000))),
              (std::vector<uint8_t>{0, 255, 128, 148}));
}

TEST(RecordLevelControlTest, AtHalfTheBlockItselfGoesOn) {
    audio::RecordLevelControl control;
    EXPECT_EQ(control.get_level(), 0.5);
    const PCMData block = pcm(samples16({1, 2, 3}), 1, 16, 8000);
    EXPECT_EQ(through(control, block).buffer.data(), block.buffer.data());
    // The factor is now about 1.0000018. The samples keep their values, but the block is a new
    // one.
    control.set_level(0.5000001);
    EXPECT_NE(through(control, block).buffer.data(), block.buffer.data());
}

TEST(LevelMeterRecordTest, PeakAndThreshold) {
    audio::LevelMeterRecord meter(2.0);
    meter.set_threshold(0.5);
    // 16-bit: 16383 is still silence, 16384 is loud; only the first channel counts.
    through(meter, pcm(samples16({16383, 32767, -32768, 32767}), 2, 16, 8000));
    // The first channel holds 16383 and -32768; the 32767 in the second channel is ignored. Half
    // of 32767 is 16383.5, so both frames count as silent.
    EXPECT_NEAR(meter.get_level(), 16383 / 32767.0, 1e-12);
    EXPECT_NEAR(meter.get_silence_time(), 2 / 8000.0, 1e-12);
    through(meter, pcm(samples16({16384, 0, 0, 0}), 1, 16, 8000));
    // The loud sample at index 0 discards the 2 / 8000 s gathered before, and silence is counted
    // again from that sample on, itself included: (4 - 0) / 8000.
    EXPECT_NEAR(meter.get_silence_time(), 4 / 8000.0, 1e-12);  // (n - last) / rate with last = 0
    through(meter, pcm(samples16({-20000, -30000}), 1, 16, 8000));
    EXPECT_EQ(meter.get_level(), 0.0);  // only positive excursions count
    through(meter, pcm({255, 128}, 1, 8, 8000));
    // For 8-bit sound the peak is measured from 128, so 255 is full level.
    EXPECT_NEAR(meter.get_level(), 1.0, 1e-12);
}

TEST(LevelMeterRecordTest, SilenceTooLongOnlyAboveTheLimit) {
    audio::LevelMeterRecord meter(2.0);
    const PCMData second = pcm(std::vector<uint8_t>(8000, 128), 1, 8, 8000);  // 1.0 s of silence
    // The silence adds up to 1.0, 2.0 and 3.0 s against a limit of 2.0. Reaching the limit exactly
    // is not yet too long.
    const bool expected[] = {false, false, true};
    for (bool too_long : expected) {
        through(meter, second);
        EXPECT_EQ(meter.is_silence_too_long(), too_long);
        EXPECT_EQ(meter.is_silent(), too_long);
    }
    through(meter, PCMData());  // an empty block changes nothing
    EXPECT_TRUE(meter.is_silence_too_long());
}

TEST(TimeMeterTest, CountsSecondsOfSound) {
    audio::TimeMeter meter;
    through(meter, pcm(std::vector<uint8_t>(16000, 0), 1, 16, 8000));
    through(meter, pcm(std::vector<uint8_t>(4410 * 4, 0), 2, 16, 44100));
    // The first two blocks add 16000 / 2 / 8000 = 1.0 s and 17640 / 4 / 44100 = 0.1 s. This one
    // has a rate of 0, which must not be divided by.
    through(meter, pcm(std::vector<uint8_t>(100, 0), 1, 8, 0));  // no rate: adds nothing
    EXPECT_NEAR(meter.get_time(), 1.1, 1e-12);
    meter.reset();
    EXPECT_EQ(meter.get_time(), 0.0);
}

}  // namespace
