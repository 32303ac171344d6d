// Every record chain writes a file that plays back with all its samples, an MP3 appended to keeps the
// file's format, and only the four recording codecs make chains.
#include <gtest/gtest.h>

#include "audio/chains/codec_names.h"
#include "audio/chains/play_chains.h"
#include "audio/chains/record_chains.h"
#include "tests/audio/chains/chains_test_support.h"
#include "tests/support/wav_files.h"

namespace {

using namespace testing_support;
using namespace chains_testing;

// Frames of another channel mode would be skipped by the reader: an appended recording must take the
// file's mode, whatever its input has.
TEST_F(ChainFactoryTest, AppendingToAnMP3KeepsItsChannelMode) {
    for (const int file_channels : {1, 2}) {
        SCOPED_TRACE(file_channels);
        const int input_channels = 3 - file_channels;
        const std::string path = m_dir.file("append" + std::to_string(file_channels) + ".mp3");
        ASSERT_TRUE(record(path, audio::kCodecMP3, test_signal(22050, file_channels, 22050), file_channels,
                           22050, 64000));
        ASSERT_TRUE(record(path, audio::kCodecMP3, test_signal(22050, input_channels, 22050, 2),
                           input_channels, 22050, 64000, true));
        auto chain = audio::probe_play_chain(wide(path));
        ASSERT_TRUE(chain);
        std::vector<int16_t> samples;
        const audio::PCMData format = play_all(*chain, samples);
        EXPECT_EQ(format.channels, file_channels);
        // Both seconds play (give or take the encoder's delay and padding).
        EXPECT_GT(samples.size() / file_channels, 2u * 22050 - 3000);
    }
}

TEST_F(ChainFactoryTest, AnMP3RecordingWithoutAnEncoderReportsFailure) {
    // No MPEG version codes 500 kbit/s: the encoder cannot be made, and nothing is recorded.
    const std::string path = m_dir.file("none.mp3");
    EXPECT_FALSE(record(path, audio::kCodecMP3, test_signal(4410, 2, 44100), 2, 44100, 500000));
}

TEST_F(ChainFactoryTest, RecordChainsKeepEverySampleOfARecording) {
    const struct {
        const wchar_t* codec;
        int channels, rate;
    } cases[] = {
        {audio::kCodecPCM, 2, 44100}, {audio::kCodecADPCM, 2, 22050}, {audio::kCodecADPCM, 1, 8000},
        {audio::kCodecGSM, 1, 8000},  {audio::kCodecMP3, 2, 44100},   {audio::kCodecMP3, 1, 16000},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(liba::to_ansi_string(c.codec) + " " + std::to_string(c.rate));
        const int frames = c.rate / 3 + 123;  // not a whole number of codec blocks
        const std::vector<int16_t> signal = test_signal(frames, c.channels, c.rate);
        const std::string path = m_dir.file("rec" + std::to_string(n++));
        ASSERT_TRUE(record(path, c.codec, signal, c.channels, c.rate));
        auto chain = audio::probe_play_chain(wide(path));
        ASSERT_TRUE(chain);
        EXPECT_EQ(chain->get_codec_name(), c.codec);
        std::vector<int16_t> played;
        const audio::PCMData format = play_all(*chain, played);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.sample_rate, c.rate);
        const int played_frames = static_cast<int>(played.size()) / c.channels;
        if (c.codec == std::wstring(audio::kCodecPCM)) {
            EXPECT_EQ(played, signal);
        } else {
            // The tail is there: at least every recorded frame plays (coders add padding, MP3 a delay).
            EXPECT_GE(played_frames, frames);
            EXPECT_LE(played_frames, frames + 4000);
        }
    }
}

TEST_F(ChainFactoryTest, OnlyTheFourRecordingCodecsMakeRecordChains) {
    for (const wchar_t* name : {L"MP3", L"Vorbis", L"MPC", L"WMA", L"pcm", L""}) {
        EXPECT_FALSE(audio::create_record_chain(wide(m_dir.file("x")), name, 2, 16, 44100, 128000, false));
    }
}

}  // namespace
