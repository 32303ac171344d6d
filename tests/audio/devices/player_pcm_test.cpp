#include "audio/devices/player_pcm.h"

#include <gtest/gtest.h>

#include "tests/audio/audio_test_support.h"
#include "tests/audio/devices/devices_test_support.h"

namespace {

using audio::PCMData;
using audio_test::pattern;
using audio_test::PcmSource;
using audio_test::samples16;
using audio_test::to_samples16;
using device::Clock;

class PlayerTest : public audio_test::MemoryDeviceTest {
  protected:
    void SetUp() override {
        MemoryDeviceTest::SetUp();
        m_player = std::make_unique<audio::PlayerPCM>();
        audio::connect<PCMData>(&m_source, m_player.get());
    }
    void TearDown() override {
        audio::connect<PCMData>(&m_source, nullptr);
        m_player.reset();
        MemoryDeviceTest::TearDown();
    }
    // Lets the player take in its requests, then `ms` of device time pass in steps, letting the player
    // refill after each one.
    void play_for(int ms, int step = 50) {
        m_player->sync();
        for (int t = 0; t < ms; t += step) {
            Clock::advance(static_cast<uint64_t>(step));
            m_player->sync();
        }
    }

    PcmSource m_source;
    std::unique_ptr<audio::PlayerPCM> m_player;
};

// 44.1 kHz 16-bit stereo: six buffers of 35280 bytes are queued, and every byte plays in order.
TEST_F(PlayerTest, PlaysEverySampleInOrderThroughSixBuffers) {
    const std::vector<uint8_t> sound = pattern(3 * 176400 + 1000);  // a little over 3 s
    m_source.add(sound, 2, 16, 44100);
    ASSERT_TRUE(m_player->play());
    m_player->sync();
    EXPECT_EQ(m_backend->output_opens(), 1);
    const device::WaveFormat format = m_backend->last_output_format();
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samples_per_sec, 44100u);
    EXPECT_EQ(format.block_align, 4);
    play_for(200);
    EXPECT_EQ(m_backend->played_size(), 35280u);
    play_for(3000);
    EXPECT_EQ(m_backend->played(), sound);
    EXPECT_TRUE(m_player->is_ok());
    play_for(1200);  // drained and closed; still asked to play, it waits for more data
    m_source.add(pattern(1600), 1, 8, 8000);
    m_player->play();
    play_for(400);
    EXPECT_EQ(m_backend->output_opens(), 2);
    EXPECT_EQ(m_backend->played_size(), sound.size() + 1600);
}

// The provider runs dry while the device still plays, and has more a moment later (the next item of a
// play list): the sound follows on the same device, without a gap, and the player is idle only once
// everything has been played.
TEST_F(PlayerTest, MoreSoundWhileDrainingFollowsOnTheOpenDevice) {
    const std::vector<uint8_t> first = pattern(16000);  // 1 s of 8 kHz 16-bit mono
    const std::vector<uint8_t> second = pattern(6400, 7);
    m_source.add(first, 1, 16, 8000);
    EXPECT_TRUE(m_player->is_idle());
    m_player->play();
    play_for(300);
    EXPECT_FALSE(m_player->is_idle());
    m_source.add(second, 1, 16, 8000);
    play_for(2000);
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(m_backend->played(), both);
    EXPECT_EQ(m_backend->output_opens(), 1);
    const auto timeline = m_backend->output_timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[1].kind, device::MemorySoundBackend::OutputEvent::Closed);
    EXPECT_EQ(timeline[1].played_bytes, both.size());
    EXPECT_TRUE(m_player->is_idle());
}

// A stop while the provider has run dry is final: what is queued plays out (a draining device is not
// reset), but sound that comes afterwards waits for the next play.
TEST_F(PlayerTest, AfterAStopNothingMoreIsPulledUntilPlay) {
    m_source.add(pattern(16000), 1, 16, 8000);
    m_player->play();
    play_for(300);
    m_player->stop();
    m_source.add(pattern(6400, 7), 1, 16, 8000);
    play_for(1500);
    EXPECT_EQ(m_backend->played_size(), 16000u);
    EXPECT_TRUE(m_player->is_idle());
    m_player->play();
    play_for(1000);
    EXPECT_EQ(m_backend->output_opens(), 2);
}

TEST_F(PlayerTest, AFormatChangeReopensTheDeviceWithoutLosingAnything) {
    const std::vector<uint8_t> first = pattern(8000);            // 1 s of 8 kHz 8-bit mono
    const std::vector<uint8_t> second = pattern(64000 + 4, 17);  // 1 s of 16 kHz 16-bit stereo
    m_source.add(first, 1, 8, 8000);
    m_source.add(second, 2, 16, 16000);
    m_player->play();
    play_for(3000);
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(m_backend->played(), both);
    EXPECT_EQ(m_backend->output_opens(), 2);
    EXPECT_EQ(m_backend->last_output_format().samples_per_sec, 16000u);
}

TEST_F(PlayerTest, PauseHoldsAndPlayResumesInPlace) {
    const std::vector<uint8_t> sound = pattern(16000);  // 2 s of 8 kHz 8-bit mono
    m_source.add(sound, 1, 8, 8000);
    m_player->play();
    play_for(500);
    ASSERT_TRUE(m_player->pause());
    m_player->sync();
    EXPECT_TRUE(m_player->is_paused());
    const size_t at_pause = m_backend->played_size();
    play_for(5000);
    EXPECT_EQ(m_backend->played_size(), at_pause);
    m_player->play();
    EXPECT_FALSE(m_player->is_paused());
    play_for(2000);
    EXPECT_EQ(m_backend->played(), sound);
}

TEST_F(PlayerTest, PauseWithNothingOpenChangesOnlyTheRequest) {
    m_player->pause();
    m_player->sync();
    EXPECT_TRUE(m_player->is_paused());
    EXPECT_EQ(m_backend->output_opens(), 0);
    m_source.add(pattern(800), 1, 8, 8000);
    m_player->play();
    play_for(200);
    EXPECT_EQ(m_backend->played(), pattern(800));
}

// Stop resets the device at once (the queued buffers are not heard) and drops the pending block; the
// next play pulls afresh from where the chain stands.
TEST_F(PlayerTest, StopResetsAndTheNextPlayPullsAfresh) {
    const std::vector<uint8_t> sound = pattern(8000 * 10);  // 10 s of 8 kHz 8-bit mono
    m_source.add(sound, 1, 8, 8000);
    m_player->play();
    play_for(300);
    ASSERT_TRUE(m_player->stop());
    m_player->sync();
    const size_t at_stop = m_backend->played_size();
    EXPECT_EQ(at_stop, 2400u);
    play_for(2000);
    EXPECT_EQ(m_backend->played_size(), at_stop);
    const int pulls_before = m_source.pulls();
    m_player->play();
    play_for(200);
    EXPECT_GT(m_source.pulls(), pulls_before);
    // 16384 frames were pulled at the start: the first 8 buffers of 1600 bytes queued or pending.
    const std::vector<uint8_t> played = m_backend->played();
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + 2400, played.begin() + 2401),
              std::vector<uint8_t>(sound.begin() + 16384, sound.begin() + 16385));
}

// What was pulled before a stop never plays after it: neither the block a lost device left waiting nor
// one still pending when the play comes before the thread took in the stop.
TEST_F(PlayerTest, AfterAStopTheNextPlayStartsWithTheNewSound) {
    struct Case {
        const char* name;
        bool lose_device;
        bool sync_between;  // the thread takes in the stop before the play
    };
    for (const Case& c : {Case{"lost device", true, true}, Case{"stop and play at once", false, false},
                          Case{"stop, then play", false, true}}) {
        SCOPED_TRACE(c.name);
        audio::connect<PCMData>(&m_source, nullptr);
        m_player = std::make_unique<audio::PlayerPCM>();
        audio::connect<PCMData>(&m_source, m_player.get());
        m_backend->clear_played();
        m_source.add(pattern(16384), 1, 8, 8000);  // one pull: queued in six buffers and pending
        const std::vector<uint8_t> next = pattern(4000, 7);
        m_player->play();
        play_for(300);
        if (c.lose_device) {
            m_backend->lose_devices();
            play_for(100);
            ASSERT_FALSE(m_player->is_ok());
        }
        const std::vector<uint8_t> before = m_backend->played();
        ASSERT_TRUE(m_player->stop());
        if (c.sync_between) {
            m_player->sync();
        }
        m_source.add(next, 1, 8, 8000);
        m_player->play();
        play_for(1500);
        std::vector<uint8_t> expected = before;
        expected.insert(expected.end(), next.begin(), next.end());
        EXPECT_EQ(m_backend->played(), expected);
        EXPECT_TRUE(m_player->is_ok());
    }
}

TEST_F(PlayerTest, VolumeIsClampedAndHeardAtOnce) {
    m_source.add(samples16(std::vector<int16_t>(8000 * 2, 10000)), 1, 16, 8000);  // 2 s
    m_player->set_volume(1.5);
    EXPECT_EQ(m_player->get_volume(), 1.0);
    m_player->set_volume(-1);
    EXPECT_EQ(m_player->get_volume(), 0.0);
    m_player->set_volume(1.0);
    m_player->play();
    play_for(500);
    m_player->set_volume(0.5);  // n = 32767 in both words
    play_for(500);
    const std::vector<int16_t> played = to_samples16(m_backend->played());
    ASSERT_EQ(played.size(), 8000u);
    EXPECT_EQ(played[3999], 10000);
    EXPECT_EQ(played[4000], 10000 * 32767 / 65535);
    EXPECT_EQ(played[7999], 10000 * 32767 / 65535);
}

TEST_F(PlayerTest, AFailedOpenLeavesThePlayerUsable) {
    m_source.add(pattern(4000), 1, 8, 8000);
    m_backend->set_refuse_open(true);
    m_player->play();
    m_player->sync();
    EXPECT_FALSE(m_player->is_ok());
    play_for(500);
    EXPECT_EQ(m_backend->played_size(), 0u);
    m_backend->set_refuse_open(false);
    m_player->play();
    play_for(1000);
    EXPECT_TRUE(m_player->is_ok());
    EXPECT_EQ(m_backend->played(), pattern(4000));
}

TEST_F(PlayerTest, ARefusedBufferStopsPlaybackWithoutLosingSound) {
    const std::vector<uint8_t> sound = pattern(8000 * 3);
    m_source.add(sound, 1, 8, 8000);
    m_player->play();
    play_for(400);
    m_backend->refuse_next_buffers(1);
    play_for(2000);  // the refill is refused: playback drains and stops
    EXPECT_FALSE(m_player->is_ok());
    const size_t stopped_at = m_backend->played_size();
    EXPECT_LT(stopped_at, sound.size());
    m_player->play();
    play_for(4000);
    EXPECT_TRUE(m_player->is_ok());
    EXPECT_EQ(m_backend->played(), sound);
}

TEST_F(PlayerTest, ALostDeviceStopsPlaybackAndPlayStartsAgain) {
    const std::vector<uint8_t> sound = pattern(8000 * 3);
    m_source.add(sound, 1, 8, 8000);
    m_player->play();
    play_for(400);
    m_backend->lose_devices();
    play_for(400);
    EXPECT_FALSE(m_player->is_ok());
    const size_t lost_at = m_backend->played_size();
    m_player->play();
    play_for(4000);
    EXPECT_TRUE(m_player->is_ok());
    EXPECT_GT(m_backend->played_size(), lost_at);
    EXPECT_EQ(m_backend->output_opens(), 2);
}

TEST_F(PlayerTest, DestroyingWhilePlayingClosesTheDevice) {
    m_source.add(pattern(80000), 1, 8, 8000);
    m_player->play();
    play_for(300);
    audio::connect<PCMData>(&m_source, nullptr);
    m_player.reset();
    const size_t at_end = m_backend->played_size();
    Clock::advance(1000);
    EXPECT_EQ(m_backend->played_size(), at_end);
}

}  // namespace
