// Ogg Vorbis files made by oggenc from a generated WAV, played through our reader and compared with
// oggdec's decoding of the same file.
#include "audio/formats/vorbis/decoder_vorbis.h"

#include <gtest/gtest.h>

#include "foundation/text_conversion.h"
#include "tests/support/codec_fixtures.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace {

using namespace testing_support;

std::wstring wide(const std::string& path) {
    return liba::to_wstring(path.c_str());
}

// `largest` is only ever raised, never reset, so the caller has to set it to 0 first. It takes the
// biggest block in frames, while the samples are collected until an empty block comes. The round
// limit keeps a reader that never ends from hanging the test.
std::vector<int16_t> play_all(audio::DecoderVorbis& reader, int maximum, int* largest = nullptr) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < 100000; ++i) {
        const audio::PCMData block = reader.get_data(maximum);
        if (block.empty()) {
            break;
        }
        if (largest != nullptr) {
            *largest = std::max(*largest, block.frame_count());
        }
        const auto* s = reinterpret_cast<const int16_t*>(block.buffer.data());
        pcm.insert(pcm.end(), s, s + block.buffer.length() / 2);
    }
    return pcm;
}

class DecoderVorbisTest : public testing::Test {
  protected:
    void SetUp() override {
        TLX_REQUIRE_TOOL("oggenc");
        TLX_REQUIRE_TOOL("oggdec");
    }
    // An Ogg Vorbis file of the test signal and oggdec's samples of it.
    std::string fixture(int frames, int channels, int rate, std::vector<int16_t>& reference) {
        // The name has no frame count in it: two calls with the same channels and rate in one test
        // would write over each other's files.
        const std::string name = std::to_string(channels) + "_" + std::to_string(rate);
        write_test_wav(m_dir.file(name + ".wav"), frames, channels, rate);
        const std::string ogg = m_dir.file(name + ".ogg");
        // EXPECT rather than ASSERT, because the function returns a value. After a failed tool the
        // test goes on and fails again at its own checks.
        EXPECT_TRUE(run_oggenc(m_dir.file(name + ".wav"), ogg));
        EXPECT_TRUE(run_oggdec(ogg, m_dir.file(name + "_decoded.wav")));
        reference = wav_samples(m_dir.file(name + "_decoded.wav"));
        return ogg;
    }
    TempDir m_dir;
};

TEST_F(DecoderVorbisTest, DecodesAsOggdecDoes) {
    const struct { int frames, channels, rate; } cases[] = {{88200, 2, 44100}, {22050, 1, 22050}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<int16_t> reference;
        const std::string ogg = fixture(c.frames, c.channels, c.rate, reference);
        audio::DecoderVorbis reader(wide(ogg));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_channels(), c.channels);
        EXPECT_EQ(reader.get_sample_rate(), c.rate);
        EXPECT_EQ(reader.get_bits_per_sample(), 16);
        EXPECT_GT(reader.get_bitrate(), 0);
        // In sample frames whatever the channel count, so dividing by the rate alone gives the
        // seconds checked next.
        EXPECT_EQ(reader.get_length(), c.frames);
        EXPECT_NEAR(reader.get_length_seconds(), double(c.frames) / c.rate, 1e-9);
        int largest = 0;
        // 20000 frames are asked for to see that a block stays within kMaxFrames even when the
        // caller would take more.
        const std::vector<int16_t> ours = play_all(reader, 20000, &largest);
        EXPECT_LE(largest, audio::DecoderVorbis::kMaxFrames);
        EXPECT_EQ(ours.size(), reference.size());
        // Off by one is accepted, since the two decoders may round differently from the same
        // stream.
        EXPECT_LE(max_sample_difference(ours, reference), 1);
        EXPECT_TRUE(reader.is_finished());
    }
}

TEST_F(DecoderVorbisTest, SeeksExactlyToTheSampleFrame) {
    std::vector<int16_t> reference;
    const std::string ogg = fixture(88200, 2, 44100, reference);
    audio::DecoderVorbis reader(wide(ogg));
    ASSERT_TRUE(reader.is_open());
    reader.seek_seconds(0.5);
    // 0.5 s * 44100 = 22050 frames, which is value 44100 of the interleaved reference.
    EXPECT_EQ(reader.get_position(), 22050);
    const std::vector<int16_t> rest = play_all(reader, 4096);
    EXPECT_EQ(rest.size(), reference.size() - 22050 * 2);
    EXPECT_LE(max_sample_difference(rest, reference, 22050 * 2), 1);
    // The last frame, then the end.
    reader.set_position(reader.get_length() - 1);
    // 100 frames are asked for but one is left, so the block is short. Only the call after it
    // comes back empty.
    const audio::PCMData last = reader.get_data(100);
    EXPECT_EQ(last.frame_count(), 1);
    EXPECT_TRUE(reader.get_data(100).empty());
    EXPECT_TRUE(reader.is_finished());
}

// An Ogg page carries a checksum over its whole content, so one changed byte costs the page. The
// XOR with a nonzero value changes the byte whatever it held. The reader has to step over the gap
// and go on, not take it for the end.
TEST_F(DecoderVorbisTest, ADamagedPageDoesNotEndPlayback) {
    std::vector<int16_t> reference;
    const std::string ogg = fixture(88200, 2, 44100, reference);
    Bytes bytes = read_file(ogg);
    // Spoil a byte in the middle of the file: that page fails its checksum and is lost.
    bytes[bytes.size() / 2] ^= 0x5A;
    const std::string damaged = m_dir.file("damaged.ogg");
    write_file(damaged, bytes);
    audio::DecoderVorbis reader(wide(damaged));
    ASSERT_TRUE(reader.is_open());
    const std::vector<int16_t> ours = play_all(reader, 4096);
    // A lower bound, not an exact count: how much sound the lost page held depends on how oggenc
    // laid out the file.
    EXPECT_GT(ours.size(), reference.size() * 3 / 4);
    EXPECT_TRUE(reader.is_finished());
}

// Whatever opens plays to its end without ending the process: the bit rate of a file whose total time
// is under a millisecond must not be a division by zero.
void open_and_play(const std::string& path) {
    // Whether the file opened is not checked here, because a cut file may be refused. The checks
    // hold in both cases: a refused reader gives zeros, no samples, and counts as finished.
    audio::DecoderVorbis reader(wide(path));
    EXPECT_GE(reader.get_bitrate(), 0);
    EXPECT_GE(reader.get_length(), 0);
    play_all(reader, 4096);
    EXPECT_TRUE(reader.is_finished());
}

TEST_F(DecoderVorbisTest, TinyFilesOfOggencOpenAndPlay) {
    // 22 frames at 44100 Hz last 0.499 ms and one frame 0.023 ms, so in whole milliseconds all
    // three lengths are 0. The file of 0 frames has headers but no sound, and must still open.
    for (const int frames : {0, 1, 22}) {
        SCOPED_TRACE(frames);
        const std::string name = std::to_string(frames);
        write_test_wav(m_dir.file(name + ".wav"), frames, 1, 44100);
        ASSERT_TRUE(run_oggenc(m_dir.file(name + ".wav"), m_dir.file(name + ".ogg")));
        open_and_play(m_dir.file(name + ".ogg"));
        // A second reader, since open_and_play leaves open whether the file was accepted, and
        // these whole files must be.
        audio::DecoderVorbis reader(wide(m_dir.file(name + ".ogg")));
        EXPECT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_length(), frames);
    }
}

TEST_F(DecoderVorbisTest, FilesCutShortAnywhereOpenOrAreRefused) {
    std::vector<int16_t> reference;
    const Bytes whole = read_file(fixture(22050, 1, 22050, reference));
    // Every cut in the first pages (headers whole, audio pages partial), then coarser ones.
    std::vector<size_t> cuts;
    // The first cut is at 0 and gives an empty file. The steps of 37 bytes then land at many
    // different places within headers and pages.
    for (size_t at = 0; at < std::min<size_t>(whole.size(), 6000); at += 37) {
        cuts.push_back(at);
    }
    // Runs only for a file longer than 6000 bytes, so the step is at least 375 and cannot be 0,
    // which would loop forever.
    for (size_t at = 6000; at < whole.size(); at += whole.size() / 16) {
        cuts.push_back(at);
    }
    for (const size_t cut : cuts) {
        SCOPED_TRACE(cut);
        const std::string path = m_dir.file("cut.ogg");
        // The same path is written anew for each cut. The reader of the previous cut is gone by
        // then, as it lives only inside open_and_play.
        write_file(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        open_and_play(path);
    }
}

TEST_F(DecoderVorbisTest, FilesThatAreNotOggVorbisDoNotOpen) {
    write_test_wav(m_dir.file("a.wav"), 1000, 1, 8000);
    write_file(m_dir.file("a.mp3"), repeat(silent_frame_44k(), 10));
    write_file(m_dir.file("empty.ogg"), {});
    for (const char* name : {"a.wav", "a.mp3", "empty.ogg", "missing.ogg"}) {
        SCOPED_TRACE(name);
        audio::DecoderVorbis reader(wide(m_dir.file(name)));
        EXPECT_FALSE(reader.is_open());
        // The unopened state has to answer like an empty file at its end: zeros, an empty block,
        // and false from a push.
        EXPECT_TRUE(reader.is_finished());
        EXPECT_EQ(reader.get_bitrate(), 0);
        EXPECT_EQ(reader.get_length(), 0);
        EXPECT_TRUE(reader.get_data(100).empty());
        EXPECT_FALSE(reader.push_units(100));
    }
}

}  // namespace
