/*
 * Drives the block encoder and decoder bases with codecs that only copy bytes, so every expected
 * value is about cutting, joining and padding and not about coding. PCM goes in by push through
 * on_data or by pull through get_data, and the blocks that come out are compared byte for byte. An
 * encoder collects frames until a block is full and needs finish for the rest; a decoder keeps
 * what a pull did not use for the next one. Each test cuts its links at the end, while both linked
 * objects still exist.
 */
#include <gtest/gtest.h>

#include "audio/codecs/block_decoder_pcm.h"
#include "audio/codecs/block_encoder_pcm.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"

namespace audio {
namespace {

using testing_support::Bytes;

// A codec whose "coded" block is simply its 4 frames of 16-bit mono PCM, so that tests see exactly
// which samples went into which block.
class CopyEncoder : public BlockEncoderPCM<GSMData> {
  protected:
    GSMData encode_block(const PCMData& pcm) override {
        GSMData out;
        out.buffer = SharedBuffer::create_copy(pcm.buffer.length(), pcm.buffer.data());
        return out;
    }
    // The first PCM offered decides the format: an empty return refuses it, and the returned
    // buffer's size sets the block length. Eight bytes of 16-bit mono make the 4 frames per block
    // that the tests count with, and the rate is taken over from the input.
    PCMData prepare_block(const PCMData& first) override {
        if (first.bits_per_sample != 16 || first.channels != 1) {
            return PCMData();
        }
        return PCMData(SharedBuffer::create_sized(8), 1, 16, first.sample_rate);
    }
};

// Gives back each block's bytes as 16-bit mono at 8000 Hz and notes every frame count it was asked
// to cover.
class CopyDecoder : public BlockDecoderPCM<GSMData> {
  public:
    std::vector<int> asks;

  protected:
    PCMData decode_block(const GSMData& data) override {
        return PCMData(SharedBuffer::create_copy(data.buffer.length(), data.buffer.data()), 1, 16, 8000);
    }
    // One block is the answer to any frame count, so a block larger than the request leaves a
    // surplus that the base has to keep.
    int blocks_for_frames(int frames) override {
        asks.push_back(frames);
        return 1;
    }
};

// Each byte is one more than the byte before, so a lost, repeated or swapped byte shows up. Short
// ramps hold no zero, which tells their data from the padding.
Bytes ramp(int bytes, uint8_t start = 1) {
    Bytes out(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i) {
        out[i] = static_cast<uint8_t>(start + i);
    }
    return out;
}

PCMData pcm(const Bytes& bytes, int channels = 1, int bits = 16, int rate = 8000) {
    return PCMData(SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data()), channels, bits,
                   rate);
}

TEST(BlockEncoderPCM, OnePushSpanningThreeBlocksGivesThreeAndKeepsTheRest) {
    CopyEncoder encoder;
    testing_support::Collector<GSMData> out;
    connect<GSMData>(&encoder, &out);
    const Bytes bytes = ramp(28);  // three blocks of 8 bytes and 4 left over
    encoder.on_data(pcm(bytes));
    ASSERT_EQ(out.blocks.size(), 3u);
    EXPECT_EQ(out.bytes, Bytes(bytes.begin(), bytes.begin() + 24));
    // The end of the stream: the rest comes out padded with silence.
    EXPECT_TRUE(encoder.finish());
    ASSERT_EQ(out.blocks.size(), 4u);
    EXPECT_EQ(Bytes(out.bytes.begin() + 24, out.bytes.end()), Bytes({25, 26, 27, 28, 0, 0, 0, 0}));
    // The first finish emptied the encoder, so a second one has nothing to write and must not make
    // a block of pure silence.
    EXPECT_FALSE(encoder.finish());
    connect<GSMData>(&encoder, nullptr);
}

TEST(BlockEncoderPCM, TheFirstAcceptedFormatSticks) {
    CopyEncoder encoder;
    testing_support::Collector<GSMData> out;
    connect<GSMData>(&encoder, &out);
    encoder.on_data(pcm(ramp(8), 1, 8));          // refused by the codec: dropped, format still open
    encoder.on_data(pcm(ramp(4), 1, 16));         // fixes 16-bit mono 8000 Hz
    encoder.on_data(pcm(ramp(8), 2, 16));         // stereo: dropped
    encoder.on_data(pcm(ramp(4), 1, 16, 11025));  // another rate: dropped
    // Only 4 bytes have been accepted so far, half a block, so nothing may have come out.
    EXPECT_TRUE(out.blocks.empty());
    // Bytes 5 to 8 continue the accepted 1 to 4. The block equals ramp(8) only if the dropped
    // pushes left no byte behind.
    encoder.on_data(pcm(ramp(4, 5), 1, 16));
    ASSERT_EQ(out.blocks.size(), 1u);
    EXPECT_EQ(out.bytes, ramp(8));
    connect<GSMData>(&encoder, nullptr);
}

// The 20 bytes are 10 frames: two whole blocks and 2 frames over, so the third block ends in 4
// zero bytes. After it the encoder must report the end, or the drain would not stop.
TEST(BlockEncoderPCM, PullingEndsWithAPaddedBlockInsteadOfLoopingForEver) {
    testing_support::PCMSource source(ramp(20), 1, 16, 8000);
    CopyEncoder encoder;
    connect<PCMData>(&source, &encoder);
    int blocks = 0;
    const Bytes bytes = testing_support::drain<GSMData>(encoder, 1, &blocks);
    EXPECT_EQ(blocks, 3);
    Bytes expected = ramp(20);
    expected.resize(24, 0);
    EXPECT_EQ(bytes, expected);
    // The first pull takes one frame, then the rest of the block.
    EXPECT_EQ(source.asks()[0], 1);
    // One frame is already in hand, so 3 complete the block of 4.
    EXPECT_EQ(source.asks()[1], 3);
    connect<PCMData>(&source, nullptr);
}

TEST(BlockDecoderPCM, HandsOutPendingPCMBeforePullingAgain) {
    // The case of an MP3 frame: 1152 frames decoded, pulled 100 at a time.
    testing_support::Bytes frame_bytes(1152 * 2, 7);
    struct OneFrame : Provider<GSMData> {
        Bytes bytes;
        int pulls = 0;
        GSMData get_data(int) override {
            GSMData out;
            // Two pulls give a frame and later ones an empty block, while the counter shows when
            // the decoder really went back to its source.
            if (pulls++ < 2) {
                out.buffer = SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data());
            }
            return out;
        }
    } source;
    source.bytes = frame_bytes;
    CopyDecoder decoder;
    connect<GSMData>(&source, &decoder);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(decoder.get_data(100).buffer.length(), 200) << i;
    }
    EXPECT_EQ(source.pulls, 1);
    // Eleven pulls took 2200 of the 2304 bytes. The last 104 come out alone as a short block,
    // without a new pull to fill up the request.
    EXPECT_EQ(decoder.get_data(100).buffer.length(), 104);
    EXPECT_EQ(source.pulls, 1);
    EXPECT_EQ(decoder.get_data(100).buffer.length(), 200);
    EXPECT_EQ(source.pulls, 2);
    EXPECT_EQ(decoder.asks.front(), 100);
    connect<GSMData>(&source, nullptr);
}

// A push goes straight through to the consumer, with no pull involved. The block may be shorter
// than a codec block here, as the copying decoder takes any length.
TEST(BlockDecoderPCM, PushedBlocksAreDecodedAndPassedOn) {
    CopyDecoder decoder;
    testing_support::Collector<PCMData> out;
    connect<PCMData>(&decoder, &out);
    GSMData block;
    block.buffer = SharedBuffer::create_copy(6, ramp(6).data());
    decoder.on_data(block);
    ASSERT_EQ(out.blocks.size(), 1u);
    EXPECT_EQ(out.bytes, ramp(6));
    EXPECT_EQ(out.blocks[0].sample_rate, 8000);
    EXPECT_EQ(decoder.get_data(10).buffer.length(), 0);  // nothing linked in front
    connect<PCMData>(&decoder, nullptr);
}

}  // namespace
}  // namespace audio
