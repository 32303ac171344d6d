/*
 * Tests the GSM encoder and decoder as pipeline stages, where PCM and blocks arrive in sizes that
 * do not match the codec's. The encoder takes pushes, holds back an unfinished block and writes it
 * on finish. The decoder turns a request in frames into a request for blocks, and keeps the
 * surplus for the next pull.
 */
#include <gtest/gtest.h>

#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/gsm/encoder_gsm.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"

namespace audio {
namespace {

using testing_support::Bytes;

PCMData pcm_of(const Bytes& bytes, int channels, int rate) {
    return PCMData(SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data()), channels, 16,
                   rate);
}

TEST(EncoderGSM, OneSecondIsTwentyFiveBlocksAndTheTailIsKept) {
    EncoderGSM encoder;
    testing_support::Collector<GSMData> out;
    connect<GSMData>(&encoder, &out);
    EXPECT_EQ(encoder.get_bitrate(), 13000);
    encoder.on_data(pcm_of(testing_support::to_bytes(testing_support::test_signal(8000, 1, 8000)), 1, 8000));
    EXPECT_EQ(out.bytes.size(), 1625u);
    encoder.on_data(pcm_of(Bytes(200, 1), 1, 8000));  // 100 samples: less than a block
    EXPECT_EQ(out.blocks.size(), 25u);
    EXPECT_TRUE(encoder.finish());
    // The 100 waiting samples become a full block of their own, so a recording's last fraction is
    // not lost.
    EXPECT_EQ(out.blocks.size(), 26u);
    connect<GSMData>(&encoder, nullptr);
}

// Each input would fill several blocks if it were accepted, so the empty output shows a refusal
// and not a wait for more data. With nothing taken in, finish has nothing to write and returns
// false.
TEST(EncoderGSM, RefusesWhatIsNotEightKilohertzMono) {
    for (auto [channels, rate] : {std::pair{1, 44100}, std::pair{2, 8000}}) {
        EncoderGSM encoder;
        testing_support::Collector<GSMData> out;
        connect<GSMData>(&encoder, &out);
        encoder.on_data(pcm_of(Bytes(6400, 0), channels, rate));
        EXPECT_FALSE(encoder.finish());
        EXPECT_TRUE(out.blocks.empty());
        connect<GSMData>(&encoder, nullptr);
    }
}

TEST(DecoderGSM, AsksForBlocksByFramesAndKeepsWhatIsLeft) {
    struct Blocks : Provider<GSMData> {
        std::vector<int> asks;
        // Hands out as many 65-byte blocks as it is asked for, so the decoder's own request sets
        // how much PCM becomes pending.
        GSMData get_data(int maximum) override {
            asks.push_back(maximum);
            GSMData out;
            out.buffer = SharedBuffer::create_copy(65 * maximum, Bytes(65 * maximum, 0).data());
            return out;
        }
    } source;
    DecoderGSM decoder;
    connect<GSMData>(&source, &decoder);
    EXPECT_EQ(decoder.get_data(1000).buffer.length(), 2000);
    ASSERT_EQ(source.asks.size(), 1u);
    EXPECT_EQ(source.asks[0], 7);
    // 7 blocks gave 2240 frames: 1240 are still pending.
    EXPECT_EQ(decoder.get_data(2000).buffer.length(), 2480);
    // The second pull wants 2000 frames and gets the 1240 pending ones, 2480 bytes, without going
    // back to the source.
    EXPECT_EQ(source.asks.size(), 1u);
    connect<GSMData>(&source, nullptr);
}

// 100 bytes are one block of 65 and 35 left over. Only the whole block is decoded, giving 320
// frames or 640 bytes.
TEST(DecoderGSM, APartBlockAtTheEndIsIgnored) {
    DecoderGSM decoder;
    testing_support::Collector<PCMData> out;
    connect<PCMData>(&decoder, &out);
    GSMData data;
    data.buffer = SharedBuffer::create_copy(100, Bytes(100, 0).data());
    decoder.on_data(data);
    ASSERT_EQ(out.blocks.size(), 1u);
    EXPECT_EQ(out.blocks[0].buffer.length(), 640);
    EXPECT_EQ(out.blocks[0].sample_rate, 8000);
    EXPECT_EQ(out.blocks[0].channels, 1);
    connect<PCMData>(&decoder, nullptr);
}

}  // namespace
}  // namespace audio
