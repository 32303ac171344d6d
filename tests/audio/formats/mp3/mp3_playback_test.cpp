// MP3 files through the reader and the decoder, as the play chain links them, against libmpg123 decoding
// the same bytes: streams from our own encoder, damaged and cut streams, seeking.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "audio/codecs/mp3/decoder_mp3.h"
#include "audio/formats/mp3/file_reader_mp3.h"
#include "audio/pipeline/connect.h"
#include "foundation/text_conversion.h"
#include "tests/audio/formats/mp3/mp3_reference_decode.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace {

using testing_support::Bytes;

struct Played {
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> pcm;
};

Played play(const std::wstring& path, int seek_to = -1) {
    audio::FileReaderMP3 reader(path);
    audio::DecoderMP3 decoder;
    audio::connect<audio::MP3Data>(&reader, &decoder);
    if (seek_to >= 0) {
        reader.set_position(seek_to);
    }
    Played played;
    for (int i = 0; i < 1000000; ++i) {
        const audio::PCMData block = decoder.get_data(1000);
        if (block.empty()) {
            break;
        }
        played.channels = block.channels;
        played.rate = block.sample_rate;
        const auto* s = reinterpret_cast<const int16_t*>(block.buffer.data());
        played.pcm.insert(played.pcm.end(), s, s + block.buffer.length() / 2);
    }
    audio::connect<audio::MP3Data>(&reader, nullptr);
    return played;
}

// The largest difference between the two over their common stretch, ours shifted by `delay` samples.
int max_difference(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference, size_t delay) {
    int worst = 0;
    for (size_t i = 0; i + delay < ours.size() && i < reference.size(); ++i) {
        worst = std::max(worst, std::abs(int(ours[i + delay]) - int(reference[i])));
    }
    return worst;
}

class MP3PlaybackTest : public testing::Test {
  protected:
    std::wstring make(const Bytes& bytes, const std::string& name = "file.mp3") {
        const std::string path = m_dir.file(name);
        testing_support::write_file(path, bytes);
        return liba::to_wstring(path.c_str());
    }
    testing_support::TempDir m_dir;
};

TEST_F(MP3PlaybackTest, OurEncodersStreamsDecodeAsLibmpg123DecodesThem) {
    const struct {
        int channels, rate, kbps;
    } cases[] = {{2, 44100, 128}, {1, 22050, 64}, {1, 8000, 16}, {2, 48000, 192}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.rate << " Hz " << c.kbps << " kbit/s");
        const auto signal = testing_support::test_signal(c.rate, c.channels, c.rate);  // 1 s
        const Bytes stream = testing_support::encode_mp3(signal, c.channels, c.rate, c.kbps);
        ASSERT_GT(stream.size(), 1000u);
        const Played ours = play(make(stream));
        ASSERT_FALSE(ours.pcm.empty());
        EXPECT_EQ(ours.channels, c.channels);
        const testing_support::ReferenceDecode reference = testing_support::decode_with_mpg123(stream);
        if (!reference.available) {
            GTEST_SKIP() << "this build has no libmpg123 to compare with";
        }
        EXPECT_EQ(reference.channels, ours.channels);
        EXPECT_EQ(reference.rate, ours.rate);
        // Every frame is played, the one that ends the file included.
        EXPECT_EQ(ours.pcm.size(), reference.pcm.size());
        // Both decoders start with the first frame, so there is no delay between them.
        EXPECT_LE(max_difference(ours.pcm, reference.pcm, 0), 1);
    }
}

TEST_F(MP3PlaybackTest, TheFrameAfterADamagedOneIsPlayed) {
    const auto signal = testing_support::test_signal(44100, 2, 44100);
    Bytes stream = testing_support::encode_mp3(signal, 2, 44100, 128);
    const Played whole = play(make(stream, "whole.mp3"));
    // Break the sync of a frame in the middle (frames of 417 or 418 bytes: find the header near 20 frames).
    size_t at = 417 * 20;
    while (!(stream[at] == 0xFF && (stream[at + 1] & 0xE0) == 0xE0)) {
        ++at;
    }
    stream[at] = 0;
    const Played damaged = play(make(stream, "damaged.mp3"));
    // The damaged frame of 1152 sample frames is lost, and the next one or two whose bit reservoir lay in
    // it; the rest plays.
    const size_t lost = whole.pcm.size() - damaged.pcm.size();
    EXPECT_GE(lost, 1152u * 2);
    EXPECT_LE(lost, 1152u * 2 * 3);
    // The end plays unchanged.
    const size_t tail = 1152 * 2 * 10;
    ASSERT_GT(damaged.pcm.size(), tail);
    EXPECT_TRUE(std::equal(whole.pcm.end() - tail, whole.pcm.end(), damaged.pcm.end() - tail));
}

TEST_F(MP3PlaybackTest, SeekingByByteOffsetPlaysTheRestOfTheFile) {
    const auto signal = testing_support::test_signal(44100 * 2, 2, 44100);
    const Bytes stream = testing_support::encode_mp3(signal, 2, 44100, 128);
    const std::wstring path = make(stream);
    const Played whole = play(path);
    const int half = static_cast<int>(stream.size() / 2);
    const Played rest = play(path, half);
    // The frames behind the byte offset play, but for the first one or two, whose bit reservoir lay
    // before it (of about 78 frames in all).
    const size_t frames_whole = whole.pcm.size() / 2304;
    const size_t frames_rest = rest.pcm.size() / 2304;
    EXPECT_GE(frames_rest, frames_whole / 2 - 3);
    EXPECT_LE(frames_rest, frames_whole / 2);
    // Once the bit reservoir has filled again, the samples are the same as in the whole file's decoding.
    const size_t tail = 1152 * 2 * 20;
    EXPECT_TRUE(std::equal(whole.pcm.end() - tail, whole.pcm.end(), rest.pcm.end() - tail));
}

TEST_F(MP3PlaybackTest, SeeksFromAnotherThreadInterleaveWithPlayback) {
    const auto signal = testing_support::test_signal(44100 * 2, 2, 44100);
    const Bytes stream = testing_support::encode_mp3(signal, 2, 44100, 128);
    audio::FileReaderMP3 reader(make(stream));
    audio::DecoderMP3 decoder;
    audio::connect<audio::MP3Data>(&reader, &decoder);
    std::atomic<bool> done{false};
    // The UI thread's part: seeks and position reads while the player thread pulls.
    std::thread seeker([&] {
        for (int i = 0; i < 200 && !done; ++i) {
            reader.set_position((i * 7919) % static_cast<int>(stream.size()));
            EXPECT_LE(reader.get_position(), reader.get_length());
            std::this_thread::yield();
        }
    });
    int blocks = 0;
    for (int i = 0; i < 5000; ++i) {
        const audio::PCMData block = decoder.get_data(1152);
        if (block.empty()) {
            break;
        }
        EXPECT_EQ(block.channels, 2);
        ++blocks;
    }
    done = true;
    seeker.join();
    EXPECT_GT(blocks, 0);
    audio::connect<audio::MP3Data>(&reader, nullptr);
}

}  // namespace
