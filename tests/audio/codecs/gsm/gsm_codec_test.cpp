/*
 * Runs the GSM codec block by block, first against its own input for size and level, then against
 * the toast and untoast tools for exact agreement. PCM travels as raw bytes, 640 in and 65 out per
 * block, and the interop tests repack between 65-byte WAV49 blocks and toast's 33-byte frames. Two
 * such frames of 160 samples make one block of 320.
 */
#include "audio/codecs/gsm/gsm_codec.h"

#include <gtest/gtest.h>

#include "tests/support/gsm_frames.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;

// One codec object serves the whole signal because GSM prediction carries state from block to
// block; a new one for each block would give other bytes. A tail shorter than 640 bytes is left
// out.
Bytes encode(const Bytes& pcm) {
    GSMCodec codec;
    Bytes out;
    for (size_t at = 0; at + 640 <= pcm.size(); at += 640) {
        Bytes block(GSMCodec::kBlockBytes);
        EXPECT_TRUE(codec.encode_block(pcm.data() + at, block.data()));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

// Starts with a fresh codec, as a decoder of a new stream must, and keeps it for all the blocks.
// Bytes after the last whole 65-byte block are left out.
Bytes decode(const Bytes& blocks) {
    GSMCodec codec;
    Bytes out;
    for (size_t at = 0; at + 65 <= blocks.size(); at += 65) {
        Bytes pcm(640);
        EXPECT_TRUE(codec.decode_block(blocks.data() + at, pcm.data()));
        out.insert(out.end(), pcm.begin(), pcm.end());
    }
    return out;
}

TEST(GSMCodec, OneSecondGivesTwentyFiveBlocks) {
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(8000, 1, 8000));
    // 8000 samples are 25 blocks of 320, and 25 times 65 bytes is 1625.
    EXPECT_EQ(encode(pcm).size(), 1625u);
}

TEST(GSMCodec, DecodedSpeechBandSignalFollowsTheInput) {
    const auto input = testing_support::test_signal(8000, 1, 8000);
    const auto output = testing_support::to_samples(decode(encode(testing_support::to_bytes(input))));
    ASSERT_EQ(output.size(), input.size());
    double in_energy = 0;
    double out_energy = 0;
    // The first 800 samples, a tenth of a second, stay out of both sums.
    for (size_t i = 800; i < input.size(); ++i) {
        in_energy += double(input[i]) * input[i];
        out_energy += double(output[i]) * output[i];
    }
    // A lossy speech codec: the level survives within a factor of two.
    EXPECT_GT(out_energy, in_energy / 4);
    // Energy grows with the square of the level, so a factor of two in level is a factor of four
    // here.
    EXPECT_LT(out_energy, in_energy * 4);
}

// toast codes a raw file into 33-byte frames; the test repacks them into WAV49 blocks on its own, and our
// decode of those blocks must equal untoast's decode of the frames.
TEST(GSMCodecInterop, DecodesToastOutputLikeUntoast) {
    TLX_REQUIRE_TOOL("toast");
    TLX_REQUIRE_TOOL("untoast");
    testing_support::TempDir dir;
    // 40 frames of 160 samples are an even number, so they pair up into 20 whole blocks.
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(160 * 40, 1, 8000, 7));
    const auto toast = testing_support::run_tool({"toast", "-l", "-c"}, std::string(pcm.begin(), pcm.end()));
    ASSERT_EQ(toast.exit_code, 0);
    const Bytes frames(toast.output.begin(), toast.output.end());
    ASSERT_EQ(frames.size(), 40u * 33);
    const auto untoast = testing_support::run_tool({"untoast", "-l", "-c"}, toast.output);
    ASSERT_EQ(untoast.exit_code, 0);
    const Bytes theirs(untoast.output.begin(), untoast.output.end());
    EXPECT_EQ(decode(testing_support::toast_to_wav49(frames)), theirs);
}

// The other direction: our encoder's blocks, split into toast frames, must be readable by the
// tool. Equality can be exact because GSM full-rate decoding is defined in integer arithmetic, bit
// for bit.
TEST(GSMCodecInterop, UntoastDecodesOurBlocksAsWeDo) {
    TLX_REQUIRE_TOOL("untoast");
    const Bytes blocks =
        encode(testing_support::to_bytes(testing_support::test_signal(320 * 20, 1, 8000, 9)));
    const Bytes frames = testing_support::wav49_to_toast(blocks);
    const auto untoast =
        testing_support::run_tool({"untoast", "-l", "-c"}, std::string(frames.begin(), frames.end()));
    ASSERT_EQ(untoast.exit_code, 0);
    EXPECT_EQ(Bytes(untoast.output.begin(), untoast.output.end()), decode(blocks));
}

}  // namespace
}  // namespace audio
