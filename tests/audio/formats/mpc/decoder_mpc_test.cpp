// Musepack files made by mpcenc from a generated WAV, played through our reader and compared with
// mpcdec's decoding of the same file.
#include "audio/formats/mpc/decoder_mpc.h"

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

// Pulls until the first empty block, which is how the reader reports its end. The cap of a million
// rounds turns a reader that never ends into a failed comparison instead of a hang. Buffer lengths
// are in bytes, hence the halving for 16-bit samples.
std::vector<int16_t> play_all(audio::DecoderMPC& reader, int maximum) {
    std::vector<int16_t> pcm;
    for (int i = 0; i < 1000000; ++i) {
        const audio::PCMData block = reader.get_data(maximum);
        if (block.empty()) {
            break;
        }
        const auto* s = reinterpret_cast<const int16_t*>(block.buffer.data());
        pcm.insert(pcm.end(), s, s + block.buffer.length() / 2);
    }
    return pcm;
}

// The scale is 32768, so 1.0 would give 32768 and is cut to 32767, while -1.0 fits exactly. Half a
// step goes down on both sides of zero: 0.5 gives 0 and -0.5 gives -1, so truncating toward zero
// would fail here.
TEST(DecoderMPCSampleTest, FullScaleIsCutToSixteenBits) {
    EXPECT_EQ(audio::DecoderMPC::to_sample16(1.0f), 32767);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(2.0f), 32767);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(-1.0f), -32768);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(-3.0f), -32768);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(0.0f), 0);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(0.5f / 32768), 0);
    EXPECT_EQ(audio::DecoderMPC::to_sample16(-0.5f / 32768), -1);
}

class DecoderMPCTest : public testing::Test {
  protected:
    void SetUp() override {
        TLX_REQUIRE_TOOL("mpcenc");
        TLX_REQUIRE_TOOL("mpcdec");
    }
    // Takes the WAV through mpcenc and then mpcdec, and fills `reference` with mpcdec's samples.
    // The names carry only channels and rate, so a second call with the same pair in one test
    // overwrites the first files. The checks are EXPECT because gtest's ASSERT cannot be used in a
    // function that returns a value.
    std::string fixture(int frames, int channels, int rate, std::vector<int16_t>& reference) {
        const std::string name = std::to_string(channels) + "_" + std::to_string(rate);
        write_test_wav(m_dir.file(name + ".wav"), frames, channels, rate);
        const std::string mpc = m_dir.file(name + ".mpc");
        EXPECT_TRUE(run_mpcenc(m_dir.file(name + ".wav"), mpc));
        EXPECT_TRUE(run_mpcdec(mpc, m_dir.file(name + "_decoded.wav")));
        reference = wav_samples(m_dir.file(name + "_decoded.wav"));
        return mpc;
    }
    TempDir m_dir;
};

TEST_F(DecoderMPCTest, DecodesAsMpcdecDoes) {
    const struct { int frames, channels, rate; } cases[] = {{88200, 2, 44100}, {32000, 1, 32000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<int16_t> reference;
        const std::string mpc = fixture(c.frames, c.channels, c.rate, reference);
        audio::DecoderMPC reader(wide(mpc));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_channels(), c.channels);
        EXPECT_EQ(reader.get_sample_rate(), c.rate);
        EXPECT_GT(reader.get_bitrate(), 0);
        // Length and position count sample frames, so the stereo case gives 88200 although its PCM
        // holds 176400 values.
        EXPECT_EQ(reader.get_length(), c.frames);
        const std::vector<int16_t> ours = play_all(reader, 1000);
        EXPECT_EQ(ours.size(), reference.size());
        // One step of difference is allowed, as two decoders may round the same value differently.
        EXPECT_LE(max_sample_difference(ours, reference), 1);
        EXPECT_EQ(reader.get_position(), c.frames);
        EXPECT_TRUE(reader.is_finished());
    }
}

TEST_F(DecoderMPCTest, HandsOutPiecesOfADecodedFrameAndCountsDecodedFrames) {
    std::vector<int16_t> reference;
    const std::string mpc = fixture(88200, 2, 44100, reference);
    audio::DecoderMPC reader(wide(mpc));
    ASSERT_TRUE(reader.is_open());
    const audio::PCMData first = reader.get_data(100);
    // 100 frames of two 16-bit channels are 400 bytes.
    EXPECT_EQ(first.buffer.length(), 400);
    // The position runs ahead by what is still pending of the decoded frame.
    EXPECT_GT(reader.get_position(), 100);
    EXPECT_LE(reader.get_position(), 1152);
}

TEST_F(DecoderMPCTest, SeekingLandsOnTheSampleFrame) {
    std::vector<int16_t> reference;
    const std::string mpc = fixture(44100 * 3, 2, 44100, reference);
    audio::DecoderMPC reader(wide(mpc));
    ASSERT_TRUE(reader.is_open());
    // 5000 frames end inside a decoded frame (4 * 1152 = 4608, then 392 more). The seek must drop
    // the pending remainder, or it would come out ahead of the target and make `rest` too long.
    reader.get_data(5000);
    reader.seek_seconds(2.0);
    EXPECT_EQ(reader.get_position(), 88200);
    const std::vector<int16_t> rest = play_all(reader, 1000);
    // The reference is interleaved, so frame 88200 starts at value 88200 * 2.
    EXPECT_EQ(rest.size(), reference.size() - 88200 * 2);
    EXPECT_LE(max_sample_difference(rest, reference, 88200 * 2), 1);
}

TEST_F(DecoderMPCTest, FilesThatAreNotMusepackDoNotOpen) {
    write_test_wav(m_dir.file("a.wav"), 1000, 1, 8000);
    write_file(m_dir.file("a.mp3"), repeat(silent_frame_44k(), 10));
    write_file(m_dir.file("empty.mpc"), {});
    for (const char* name : {"a.wav", "a.mp3", "empty.mpc", "missing.mpc"}) {
        SCOPED_TRACE(name);
        audio::DecoderMPC reader(wide(m_dir.file(name)));
        EXPECT_FALSE(reader.is_open());
        // A reader that did not open counts as finished and gives an empty block, so a pull loop
        // on it ends at once.
        EXPECT_TRUE(reader.is_finished());
        EXPECT_TRUE(reader.get_data(100).empty());
    }
}

}  // namespace
