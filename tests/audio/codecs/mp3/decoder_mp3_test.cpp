#include "audio/codecs/mp3/decoder_mp3.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/codecs/mp3/mp3_decode.h"
#include "audio/pipeline/connect.h"
#include "tests/support/mp3_streams.h"

namespace {

std::vector<int> convert(const std::vector<int32_t>& fixed, int bits) {
    const int bytes = bits / 8;
    std::vector<uint8_t> out(fixed.size() * static_cast<size_t>(bytes));
    audio::mp3_convert_samples(fixed.data(), static_cast<int>(fixed.size()), bits, out.data(), bytes);
    std::vector<int> values;
    for (size_t i = 0; i < fixed.size(); ++i) {
        const uint8_t* p = &out[i * static_cast<size_t>(bytes)];
        switch (bits) {
            case 8:
                values.push_back(p[0]);
                break;
            case 16:
                values.push_back(int16_t(p[0] | (p[1] << 8)));
                break;
            case 24:
                values.push_back((int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16)) << 8)) >> 8);
                break;
            default:
                values.push_back(
                    int32_t(uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24))));
        }
    }
    return values;
}

constexpr int32_t kOne = 0x10000000;  // 1.0 with 28 fraction bits

TEST(MP3SampleConversionTest, FullScaleClipsAndHalfStepsCarryIntoTheNextSample) {
    const struct {
        std::vector<int32_t> in;
        int bits;
        std::vector<int> out;
    } cases[] = {
        {{kOne}, 16, {32767}},
        {{-kOne}, 16, {-32768}},
        {{2 * kOne}, 16, {32767}},
        // What clipping cut off is carried into the next sample too (full scale, plus the step lost).
        {{2 * kOne, -kOne / 2}, 16, {32767, 16385}},
        // Half an output step each: the remainders add up to a step every second sample.
        {{1 << 12, 1 << 12, 1 << 12, 1 << 12}, 16, {0, 1, 0, 1}},
        {{kOne}, 8, {255}},
        {{-kOne}, 8, {0}},
        {{0}, 8, {128}},
        {{kOne}, 24, {0x7FFFFF}},
        {{-kOne}, 24, {-0x800000}},
        {{kOne}, 32, {0x7FFFFF00}},
        {{-kOne}, 32, {int(0x80000000u)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(convert(c.in, c.bits), c.out);
    }
}

TEST(MP3DecodeTest, SilentFramesDecodeToWholeFramesOfSilence) {
    const struct {
        std::vector<uint8_t> frame;
        int channels, rate, samples;
    } cases[] = {
        {testing_support::silent_frame_44k(), 2, 44100, 1152},
        {testing_support::silent_frame_22k_mono(), 1, 22050, 576},
        {testing_support::silent_frame_8k_mono(), 1, 8000, 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        audio::DecoderMP3 decoder;
        struct Sink : audio::Consumer<audio::PCMData> {
            void on_data(const audio::PCMData& pcm) override { blocks.push_back(pcm); }
            std::vector<audio::PCMData> blocks;
        } sink;
        audio::connect<audio::PCMData>(&decoder, &sink);
        std::vector<uint8_t> bytes = testing_support::repeat(c.frame, 2);
        bytes.resize(2000 + c.frame.size(), 0);
        audio::MP3Data data;
        data.buffer = SharedBuffer(static_cast<int>(bytes.size()), bytes.data());
        data.frame_length = static_cast<int>(c.frame.size());
        decoder.on_data(data);
        ASSERT_EQ(sink.blocks.size(), 1u);
        const audio::PCMData& pcm = sink.blocks[0];
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sample_rate, c.rate);
        EXPECT_EQ(pcm.bits_per_sample, 16);
        EXPECT_EQ(pcm.frame_count(), c.samples);
        for (int i = 0; i < pcm.buffer.length(); ++i) {
            ASSERT_EQ(pcm.buffer.data()[i], 0);
        }
        audio::connect<audio::PCMData>(&decoder, nullptr);
    }
}

TEST(MP3DecodeTest, HalfRateGivesHalfTheSamplesAndShortInputAsksForMore) {
    audio::MP3DecodeState* state = audio::mp3_decode_state_create();
    ASSERT_NE(state, nullptr);
    std::vector<uint8_t> frame = testing_support::silent_frame_44k();
    std::vector<uint8_t> padded = frame;
    padded.resize(frame.size() + 8, 0);
    std::vector<uint8_t> out(1152 * 2 * 2);
    int written = 0;
    EXPECT_EQ(audio::mp3_decode(state, padded.data(), int(padded.size()), out.data(), int(out.size()), 16,
                                true, &written),
              audio::kMP3Decoded);
    EXPECT_EQ(written, 576 * 2 * 2);
    // Without the guard bytes behind the frame libmad cannot finish it.
    EXPECT_EQ(
        audio::mp3_decode(state, frame.data(), int(frame.size()), out.data(), int(out.size()), 16, false),
        audio::kMP3NeedsInput);
    EXPECT_EQ(audio::mp3_decode(state, padded.data(), int(padded.size()), out.data(), 100, 16, false),
              audio::kMP3OutputTooSmall);
    audio::mp3_decode_state_destroy(state);
}

TEST(MP3DecodeTest, BytesThatAreNoFrameGiveNothing) {
    audio::DecoderMP3 decoder;
    std::vector<uint8_t> bytes(2000, 0x11);
    audio::MP3Data data;
    data.buffer = SharedBuffer(2000, bytes.data());
    data.frame_length = 417;
    struct Sink : audio::Consumer<audio::PCMData> {
        void on_data(const audio::PCMData& pcm) override { sizes.push_back(pcm.buffer.length()); }
        std::vector<int> sizes;
    } sink;
    audio::connect<audio::PCMData>(&decoder, &sink);
    decoder.on_data(data);
    EXPECT_EQ(sink.sizes, std::vector<int>{0});
    audio::connect<audio::PCMData>(&decoder, nullptr);
}

}  // namespace
