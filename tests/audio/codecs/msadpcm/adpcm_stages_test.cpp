/*
 * Runs the MS ADPCM encoder and decoder stages with PCM or coded blocks pushed by hand and as a
 * pulled chain, with the block functions in msadpcm as the reference for decoded audio. In the
 * pushed tests a collector is linked behind the stage, on_data() feeds it and the collected blocks
 * are checked. In the chain the source, encoder and decoder are linked and only the decoder is
 * drained. Each test cuts its links at its end, while both sides still exist.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/codecs/msadpcm/encoder_adpcm.h"
#include "audio/codecs/msadpcm/ms_adpcm.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"

namespace audio {
namespace {

using testing_support::Bytes;

struct StageCase {
    int rate;
    int channels;
    int block_align;
    // Block bytes x 8 x rate / frames per block, rounded down: 512 x 8 x 22050 / 1012 = 89245.8
    // gives 89245.
    int bitrate;
};

TEST(EncoderADPCM, BlockSizeAndBitrateFollowTheFirstBlock) {
    const StageCase cases[] = {{8000, 1, 256, 32768}, {22050, 1, 512, 89245}, {44100, 2, 2048, 354879}};
    for (const auto& c : cases) {
        EncoderADPCM encoder;
        testing_support::Collector<ADPCMData> out;
        connect<ADPCMData>(&encoder, &out);
        EXPECT_EQ(encoder.get_bitrate(), 0);
        const auto g = msadpcm::encoder_geometry(c.rate, c.channels);
        // Exactly one block's worth of frames, so one coded block must come out without a call to
        // finish().
        const Bytes pcm =
            testing_support::to_bytes(testing_support::test_signal(g.samples_per_block, c.channels, c.rate));
        encoder.on_data(PCMData(SharedBuffer::create_copy(static_cast<int>(pcm.size()), pcm.data()),
                                c.channels, 16, c.rate));
        EXPECT_EQ(encoder.get_bitrate(), c.bitrate) << c.rate;
        ASSERT_EQ(out.blocks.size(), 1u) << c.rate;
        EXPECT_EQ(out.blocks[0].block_align, c.block_align);
        EXPECT_EQ(out.blocks[0].buffer.length(), c.block_align);
        EXPECT_EQ(out.blocks[0].bits_per_sample, 4);
        EXPECT_EQ(out.blocks[0].channels, c.channels);
        // The collector is declared after the encoder and destroyed first, so the link must go
        // before the scope ends.
        connect<ADPCMData>(&encoder, nullptr);
    }
}

TEST(EncoderADPCM, EightBitPCMGivesNothing) {
    EncoderADPCM encoder;
    testing_support::Collector<ADPCMData> out;
    connect<ADPCMData>(&encoder, &out);
    // 2000 mono frames would fill four 500-frame blocks, so an empty result cannot come from too
    // little input.
    encoder.on_data(PCMData(SharedBuffer::create_copy(2000, Bytes(2000, 128).data()), 1, 8, 8000));
    EXPECT_FALSE(encoder.finish());
    EXPECT_TRUE(out.blocks.empty());
    connect<ADPCMData>(&encoder, nullptr);
}

// Encoder and decoder in a pulled chain give exactly what the block codec gives for the same frames,
// every input frame included (the last block padded with silence).
TEST(DecoderADPCM, PulledChainReturnsEveryFrame) {
    // Two full blocks of 500 frames and 234 more, which leaves 266 frames of padding in the third.
    const int frames = 1234;
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(frames, 2, 11025));
    testing_support::PCMSource source(pcm, 2, 16, 11025);
    EncoderADPCM encoder;
    DecoderADPCM decoder;
    connect<PCMData>(&source, &encoder);
    connect<ADPCMData>(&encoder, &decoder);
    const Bytes back = testing_support::drain<PCMData>(decoder, 300);
    // 500 frames per block: three blocks.
    ASSERT_EQ(back.size(), 3u * 500 * 4);
    Bytes padded = pcm;
    padded.resize(back.size(), 0);
    Bytes expected(back.size());
    // Each block carries its own predictor, step and first samples, so the reference can code them
    // one by one: 500 stereo frames are 2000 PCM bytes and 512 coded bytes.
    for (int b = 0; b < 3; ++b) {
        Bytes block(512);
        msadpcm::encode_block(padded.data() + b * 2000, 2, 512, block.data());
        msadpcm::decode_block(block.data(), 2, 512, expected.data() + b * 2000);
    }
    EXPECT_EQ(back, expected);
    connect<ADPCMData>(&encoder, nullptr);
    connect<PCMData>(&source, nullptr);
}

TEST(DecoderADPCM, DamagedBlocksPlaySilentAndTheRestDecodes) {
    const auto g = msadpcm::encoder_geometry(8000, 1);
    const Bytes pcm =
        testing_support::to_bytes(testing_support::test_signal(2 * g.samples_per_block, 1, 8000));
    Bytes blocks(2 * g.block_align);
    msadpcm::encode_block(pcm.data(), 1, g.block_align, blocks.data());
    msadpcm::encode_block(pcm.data() + 1000, 1, g.block_align, blocks.data() + g.block_align);
    blocks[0] = 9;  // predictor index out of range
    DecoderADPCM decoder;
    testing_support::Collector<PCMData> out;
    connect<PCMData>(&decoder, &out);
    ADPCMData data;
    data.buffer = SharedBuffer::create_copy(static_cast<int>(blocks.size()), blocks.data());
    data.channels = 1;
    data.bits_per_sample = 4;
    data.sample_rate = 8000;
    data.block_align = g.block_align;
    // Both blocks arrive in one push, and the bad first one must still take up its 1000 bytes of
    // output so that the second keeps its place in time.
    decoder.on_data(data);
    ASSERT_EQ(out.bytes.size(), 2000u);
    EXPECT_EQ(Bytes(out.bytes.begin(), out.bytes.begin() + 1000), Bytes(1000, 0));
    Bytes second(1000);
    msadpcm::decode_block(blocks.data() + g.block_align, 1, g.block_align, second.data());
    EXPECT_EQ(Bytes(out.bytes.begin() + 1000, out.bytes.end()), second);
    // A record with an impossible geometry decodes to nothing.
    data.block_align = 7;
    decoder.on_data(data);
    // The last collected block can only be empty if the stage still pushes a record for input it
    // cannot decode.
    EXPECT_EQ(out.blocks.back().buffer.length(), 0);
    connect<PCMData>(&decoder, nullptr);
}

}  // namespace
}  // namespace audio
