/*
 * Tests MP3 decoding at three levels: the conversion of fixed-point samples to PCM, the decoding
 * of single frames, and the decoder stage in a pipeline. The conversion is checked against worked
 * values and its fast form against the plain one. Frame decoding is measured against libmpg123
 * where the build has it. A decode state lives across the frames of one stream, and every frame
 * needs some bytes behind it before it can be finished.
 */
#include "audio/codecs/mp3/decoder_mp3.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "audio/codecs/mp3/mp3_decode.h"
#include "audio/pipeline/connect.h"
#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/support/mp3_streams.h"

namespace {

// Converts one channel with no gap between samples and reads the little-endian bytes back as
// numbers, so the cases can be written as plain values. 8-bit PCM is unsigned with silence at 128;
// the wider forms are signed.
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
                // The three bytes are moved to the top of the word and shifted back down to spread
                // the sign bit: 00 00 80 becomes 0x80000000 and then -0x800000.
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

// At 16 bits an output step is 2^28 / 2^15 = 8192, so 1 << 12 is half a step. The first such
// sample gives 0 and carries 4096; the second adds its own 4096, reaches 8192 and gives 1. The
// carry must hold only this rounding remainder: if it also held the part cut off by clipping, a
// peak would distort the samples after it.
TEST(MP3SampleConversionTest, FullScaleClipsAndHalfStepsCarryIntoTheNextSample) {
    const struct {
        std::vector<int32_t> in;
        int bits;
        std::vector<int> out;
    } cases[] = {
        {{kOne}, 16, {32767}},
        {{-kOne}, 16, {-32768}},
        {{2 * kOne}, 16, {32767}},
        // What clipping cut off is not carried: the sample after a clipped peak keeps its own value.
        {{2 * kOne, -kOne / 2}, 16, {32767, -16384}},
        {{-3 * kOne, kOne / 2, kOne / 2}, 16, {-32768, 16384, 16384}},
        {{2 * kOne, 2 * kOne, kOne - 1}, 8, {255, 255, 255}},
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

TEST(MP3SampleConversionTest, TheFramePassGivesTheBytesOfThePlainPass) {
    // Both channels in one pass must match the one-channel plain form byte for byte, clipping and
    // remainders included, at every width and for one channel as well as two.
    std::vector<int32_t> left(1152);
    std::vector<int32_t> right(1152);
    uint32_t state = 12345;
    // A generator with a fixed seed, wrapping at 32 bits, gives the same samples on every run, so
    // a failure can be repeated.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (size_t i = 0; i < left.size(); ++i) {
        // Mostly in range, a tenth well past full scale either way, and the odd extreme value.
        const int32_t range = (i % 10 == 0) ? 3 * kOne : kOne;
        // The remainder lies in 0 to 2 * range - 1, and taking range away centres it on zero. The
        // 64-bit step keeps the subtraction signed.
        left[i] = static_cast<int32_t>(int64_t(next() % (2u * uint32_t(range))) - range);
        right[i] = static_cast<int32_t>(int64_t(next() % (2u * uint32_t(range))) - range);
    }
    // The two ends of the 32-bit range, where adding a carried remainder could overflow.
    left[7] = INT32_MAX;
    right[9] = INT32_MIN;
    for (int bits : {8, 16, 24, 32}) {
        SCOPED_TRACE(bits);
        const int bytes = bits / 8;
        for (int channels : {1, 2}) {
            // The mono run has an odd length, so a pass that handles samples in groups must also
            // get its last ones right.
            const int count = channels == 2 ? 1152 : 1151;
            std::vector<uint8_t> plain(size_t(count) * channels * bytes);
            // The plain form writes one channel at a time, stepping over the other. In 16-bit
            // stereo the left samples start at bytes 0, 4, 8 and the right ones at 2, 6, 10.
            audio::mp3_convert_samples(left.data(), count, bits, plain.data(), bytes * channels);
            if (channels == 2) {
                audio::mp3_convert_samples(right.data(), count, bits, plain.data() + bytes, bytes * channels);
            }
            std::vector<uint8_t> fused(plain.size());
            // A null right channel means mono, and the output is then packed without gaps.
            audio::mp3_convert_frame(left.data(), channels == 2 ? right.data() : nullptr, count, bits,
                                     fused.data());
            EXPECT_EQ(fused, plain) << channels;
            std::vector<uint8_t> one_at_a_time(plain.size());
            audio::mp3_convert_frame_plain(left.data(), channels == 2 ? right.data() : nullptr, count, bits,
                                           one_at_a_time.data());
            EXPECT_EQ(one_at_a_time, plain) << channels;
        }
    }
}

TEST(MP3DecodeTest, AFullScaleSquareStaysCloseToAnIndependentDecoder) {
    // A full-scale square clips in the decoder at every edge's overshoot; the samples after each clip
    // must keep their own value, as an independent decoder gives them.
    std::vector<int16_t> square(44100 * 2);
    for (size_t i = 0; i < square.size(); i += 2) {
        const int16_t v = ((i / 2) / 50) % 2 ? -32768 : 32767;  // 441 Hz
        square[i] = v;
        // The right channel mirrors the left within 16 bits: 32767 becomes -32768 and back. A
        // plain negation of -32768 would not fit.
        square[i + 1] = static_cast<int16_t>(-v - 1);
    }
    const std::vector<uint8_t> stream = testing_support::encode_mp3(square, 2, 44100, 128);
    const mp3check::Decoded reference = mp3check::decode_mpg123(stream);
    if (!reference.available) {
        GTEST_SKIP() << "libmpg123 is not part of this build";
    }
    const mp3check::Walk walk = mp3check::walk_frames(stream);
    ASSERT_TRUE(walk.complete) << walk.error;
    std::vector<uint8_t> padded = stream;
    // Each frame but the last has the next one behind it. The zero bytes do the same for the last
    // frame, which would otherwise be reported as needing more input.
    padded.resize(stream.size() + 8, 0);
    // One state for the whole stream, since MP3 frames overlap with their neighbours and may use
    // data bits stored in earlier frames.
    audio::MP3DecodeState* state = audio::mp3_decode_state_create();
    ASSERT_NE(state, nullptr);
    std::vector<int16_t> ours;
    // Room for the largest frame: 1152 samples in 2 channels of 2 bytes, 4608 bytes.
    std::vector<uint8_t> out(1152 * 2 * 2);
    for (const mp3check::Frame& frame : walk.frames) {
        int written = 0;
        // The length runs to the end of the padded stream and not just to the end of the frame, so
        // the decoder can see the bytes that follow.
        const int status = audio::mp3_decode(state, padded.data() + frame.offset,
                                             static_cast<int>(padded.size() - frame.offset), out.data(),
                                             static_cast<int>(out.size()), 16, false, &written);
        ASSERT_EQ(status, audio::kMP3Decoded);
        const auto* samples = reinterpret_cast<const int16_t*>(out.data());
        ours.insert(ours.end(), samples, samples + written / 2);
    }
    audio::mp3_decode_state_destroy(state);
    // The comparison goes index by index, so it means something only when neither decoder drops or
    // adds a frame.
    ASSERT_EQ(ours.size(), reference.pcm.size());
    int clipped = 0;
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        clipped += (reference.pcm[i] == 32767 || reference.pcm[i] == -32768) ? 1 : 0;
        worst = std::max(worst, std::abs(int(ours[i]) - int(reference.pcm[i])));
    }
    EXPECT_GT(clipped, 1000);  // the signal does clip
    // The two decoders may round differently by a few steps, but a clipping error carried into
    // later samples would go well beyond 4.
    EXPECT_LE(worst, 4) << clipped;
}

// MPEG-1 rates such as 44100 Hz have 1152 samples in a frame, the lower rates 576. The block must
// carry the channels and rate found in the frame itself, as nothing else tells the decoder.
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
        // The buffer holds two frames and then zeros, but frame_length covers the first alone.
        // Exactly one block with one frame's samples must come out; the rest only serves as the
        // bytes behind it.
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
    // Half rate turns 1152 samples per channel into 576, and with 2 channels of 2 bytes that makes
    // 2304 bytes.
    EXPECT_EQ(written, 576 * 2 * 2);
    // Without the guard bytes behind the frame libmad cannot finish it.
    EXPECT_EQ(
        audio::mp3_decode(state, frame.data(), int(frame.size()), out.data(), int(out.size()), 16, false),
        audio::kMP3NeedsInput);
    // A full-rate frame needs 4608 bytes of output, so 100 must be refused with a status of its
    // own. The same state is used after the unfinished attempt above.
    EXPECT_EQ(audio::mp3_decode(state, padded.data(), int(padded.size()), out.data(), 100, 16, false),
              audio::kMP3OutputTooSmall);
    audio::mp3_decode_state_destroy(state);
}

// An MP3 frame starts with eleven set bits, and a run of 0x11 bytes has no such place.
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
    // The consumer is still called once, with an empty block, so code behind the decoder has to
    // accept PCM of length zero.
    EXPECT_EQ(sink.sizes, std::vector<int>{0});
    audio::connect<audio::PCMData>(&decoder, nullptr);
}

}  // namespace
