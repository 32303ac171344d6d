/*
 * Checks the MS ADPCM block codec from the outside in: block geometry, hand-built blocks whose
 * decoded samples can be worked out on paper, round trips of a test signal, and exchange of files
 * with sfconvert. The local encode() and decode() helpers split a long signal into blocks and call
 * the codec once per block, and the round-trip and interop tests build on them. The interop tests
 * go through WAV files in a temporary directory, once with the outside tool as encoder and once
 * with it as decoder only.
 */
#include "audio/codecs/msadpcm/ms_adpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/formats/wav/memory_wav_stream.h"
#include "audio/formats/wav/wav_info.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio::msadpcm {
namespace {

using testing_support::Bytes;

struct GeometryCase {
    int rate;
    int channels;
    int block_align;
    int samples_per_block;
};

// A block holds 7 header bytes per channel, which include two samples, and then two 4-bit codes
// per byte. 256 bytes mono give 2 + (256 - 7) x 2 = 500 frames; 1024 bytes stereo give 2 + (1024 -
// 14) x 2 / 2 = 1012.
TEST(MSADPCMGeometry, FollowsRateAndChannels) {
    const GeometryCase cases[] = {
        {8000, 1, 256, 500},    {11025, 2, 512, 500},   {22050, 1, 512, 1012},  {22050, 2, 1024, 1012},
        {44100, 2, 2048, 2036}, {48000, 1, 1024, 2036}, {96000, 1, 2048, 4084}, {96000, 2, 4096, 4084},
    };
    for (const auto& c : cases) {
        const BlockGeometry g = encoder_geometry(c.rate, c.channels);
        EXPECT_EQ(g.block_align, c.block_align) << c.rate << " Hz, " << c.channels << " ch";
        EXPECT_EQ(g.samples_per_block, c.samples_per_block) << c.rate << " Hz, " << c.channels << " ch";
    }
    // 8000 Hz mono: 256 bytes per 500 frames.
    EXPECT_EQ(256 * 8000 * 8 / 500, 32768);
}

// A header alone (7 bytes mono, 14 stereo) counts as no block at all. One code byte more is the
// smallest accepted size: 2 + 2 = 4 frames mono, 2 + 1 = 3 frames stereo.
TEST(MSADPCMGeometry, RefusesBlocksWithoutRoomForCodes) {
    EXPECT_EQ(samples_per_block(7, 1), 0);
    EXPECT_EQ(samples_per_block(14, 2), 0);
    EXPECT_EQ(samples_per_block(0, 1), 0);
    EXPECT_EQ(samples_per_block(256, 3), 0);
    EXPECT_EQ(samples_per_block(8, 1), 4);
    EXPECT_EQ(samples_per_block(15, 2), 3);
}

// Codes whole blocks only: the division drops frames after the last full block, so callers pad or
// size their signal first. The geometry must be a valid one, since a frame count of 0 would be a
// divisor here.
Bytes encode(const std::vector<int16_t>& pcm, int channels, int block_align) {
    const int spb = samples_per_block(block_align, channels);
    const Bytes in = testing_support::to_bytes(pcm);
    const size_t frame_bytes = 2u * channels;
    const size_t blocks = pcm.size() / channels / spb;
    Bytes out(blocks * block_align);
    for (size_t b = 0; b < blocks; ++b) {
        encode_block(in.data() + b * spb * frame_bytes, channels, block_align, out.data() + b * block_align);
    }
    return out;
}

// Returns every frame of every whole block, padding included; callers that know the real length
// trim the result. The codec's return value is not looked at, so a refused block shows up as
// silence in the samples.
std::vector<int16_t> decode(const Bytes& blocks, int channels, int block_align) {
    const int spb = samples_per_block(block_align, channels);
    Bytes out(blocks.size() / block_align * spb * 2 * channels);
    for (size_t b = 0; b < blocks.size() / block_align; ++b) {
        decode_block(blocks.data() + b * block_align, channels, block_align,
                     out.data() + b * spb * 2 * channels);
    }
    return testing_support::to_samples(out);
}

TEST(MSADPCMBlock, SilenceUsesPredictorZeroAndZeroCodes) {
    for (int channels : {1, 2}) {
        const std::vector<int16_t> silence(500 * channels, 0);
        const int ba = channels == 1 ? 256 : 512;
        const Bytes block = encode(silence, channels, ba);
        ASSERT_EQ(block.size(), static_cast<size_t>(ba));
        // The header keeps each field for all channels together: predictor indices first, then the
        // 16-bit steps, so channel ch has the low byte of its step at channels + 2 x ch.
        for (int ch = 0; ch < channels; ++ch) {
            EXPECT_EQ(block[ch], 0);
            EXPECT_EQ(block[channels + 2 * ch], 16);  // initial step
        }
        // Codes start after the 7 header bytes of each channel.
        for (int i = 7 * channels; i < ba; ++i) {
            ASSERT_EQ(block[i], 0) << "byte " << i;
        }
        EXPECT_EQ(decode(block, channels, ba), silence);
    }
}

TEST(MSADPCMBlock, DecoderClampsAndKeepsTheMinimumStep) {
    // Mono block, predictor 1 (2 x s1 - s2): s2 = 20000, s1 = 30000 predicts 40000, which clamps.
    Bytes block(8, 0);
    block[0] = 1;
    block[1] = 16;  // step 16
    block[3] = 30000 & 0xFF;
    block[4] = 30000 >> 8;
    block[5] = 20000 & 0xFF;
    block[6] = 20000 >> 8;
    block[7] = 0x00;  // two codes 0: step shrinks to 16 x 230 / 256 = 14, raised to 16
    Bytes out(8);
    ASSERT_TRUE(decode_block(block.data(), 1, 8, out.data()));
    const auto s = testing_support::to_samples(out);
    // The header stores the newer sample first, but playback order is older first, so s2 comes out
    // before s1.
    EXPECT_EQ(s[0], 20000);
    EXPECT_EQ(s[1], 30000);
    EXPECT_EQ(s[2], 32767);
    // (32767 x 512 - 30000 x 256) >> 8 = 35534 clamps too; the step stayed 16, so the code adds nothing.
    EXPECT_EQ(s[3], 32767);
}

TEST(MSADPCMBlock, BadPredictorGivesSilence) {
    Bytes block(256, 0x77);
    // The standard coefficient table has seven pairs, indices 0 to 6, which makes 7 the first bad
    // index.
    block[0] = 7;
    // Filled with a non-zero pattern so that the zeros below prove the decoder wrote the whole
    // block.
    Bytes out(1000, 0xAB);
    EXPECT_FALSE(decode_block(block.data(), 1, 256, out.data()));
    EXPECT_EQ(out, Bytes(1000, 0));
}

TEST(MSADPCMBlock, HugeCodesNeverOverflowTheStep) {
    // Every code -8 multiplies the step by 3; a long block would overflow an unbounded step.
    Bytes block(2048, 0x88);
    block[0] = 0;
    // Starting step 0x7FFF = 32767. Tripled by each code it would pass the 32-bit signed range
    // after 11 codes, and this block has (2048 - 7) x 2 = 4082 of them.
    block[1] = 0xFF;
    block[2] = 0x7F;
    Bytes out(static_cast<size_t>(samples_per_block(2048, 1)) * 2);
    EXPECT_TRUE(decode_block(block.data(), 1, 2048, out.data()));
    // Negative codes with a large step push the output down until it stays clamped at the 16-bit
    // minimum.
    EXPECT_EQ(testing_support::to_samples(out).back(), -32768);
}

TEST(MSADPCMBlock, RoundTripStaysCloseToTheInput) {
    for (int channels : {1, 2}) {
        const BlockGeometry g = encoder_geometry(22050, channels);
        // Four full blocks, so encode() drops nothing and the sizes can be compared directly.
        const auto pcm = testing_support::test_signal(g.samples_per_block * 4, channels, 22050);
        const auto back = decode(encode(pcm, channels, g.block_align), channels, g.block_align);
        ASSERT_EQ(back.size(), pcm.size());
        double error = 0;
        double signal = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            // The product is taken in double because a difference of up to 65535 squared does not
            // fit a 32-bit int.
            error += (back[i] - pcm[i]) * double(back[i] - pcm[i]);
            signal += pcm[i] * double(pcm[i]);
        }
        // 20 dB means that the error has less than a hundredth of the signal's energy.
        EXPECT_GT(10 * std::log10(signal / error), 20.0) << channels << " channels";
    }
}

// --- Against audiofile's sfconvert -------------------------------------------------------------------

struct AdpcmFile {
    WAVInfoADPCM header;
    Bytes blocks;
};

// Cuts the coded blocks out at the offset and size the header reports. A failed read is recorded
// with EXPECT, as ASSERT cannot be used in a function that returns a value.
AdpcmFile parse(const Bytes& file) {
    AdpcmFile out;
    MemoryWAVStream stream(file);
    EXPECT_TRUE(out.header.read(stream));
    out.blocks.assign(file.begin() + out.header.data_offset,
                      file.begin() + out.header.data_offset + out.header.data_size);
    return out;
}

struct InteropCase {
    int rate;
    int channels;
    int frames;
};

class MSADPCMInterop : public testing::TestWithParam<InteropCase> {};

TEST_P(MSADPCMInterop, OurDecodeOfSfconvertFilesIsExact) {
    TLX_REQUIRE_TOOL("sfconvert");
    const InteropCase c = GetParam();
    testing_support::TempDir dir;
    const auto pcm = testing_support::test_signal(c.frames, c.channels, c.rate, 3);
    ASSERT_TRUE(testing_support::python_write_wav(dir.file("in.wav"), c.channels, 2, c.rate,
                                                  testing_support::to_bytes(pcm)));
    ASSERT_TRUE(testing_support::sfconvert_to_adpcm(dir.file("in.wav"), dir.file("adpcm.wav")));
    ASSERT_TRUE(testing_support::sfconvert_to_pcm16(dir.file("adpcm.wav"), dir.file("theirs.wav")));

    const AdpcmFile file = parse(testing_support::read_file(dir.file("adpcm.wav")));
    // The fact chunk gives the true frame count, without the padding of the last block.
    EXPECT_EQ(file.header.fact_count, static_cast<uint32_t>(c.frames));
    const auto theirs = testing_support::to_samples(
        testing_support::find_chunk(testing_support::read_file(dir.file("theirs.wav")), "data"));
    auto ours = decode(file.blocks, c.channels, file.header.block_align);
    ASSERT_GE(ours.size(), theirs.size());
    // Our decode runs to the end of the last block, while sfconvert stops at the true length, so
    // the tail is cut before the comparison.
    ours.resize(theirs.size());
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(theirs.size(), static_cast<size_t>(c.frames) * c.channels);
}

TEST_P(MSADPCMInterop, SfconvertDecodesOurBlocksAsWeDo) {
    TLX_REQUIRE_TOOL("sfconvert");
    const InteropCase c = GetParam();
    testing_support::TempDir dir;
    const BlockGeometry g = encoder_geometry(c.rate, c.channels);
    // Rounded up: 4321 frames in blocks of 500 need 9 blocks, and the resize below fills the
    // remaining 179 frames with silence.
    const int blocks = (c.frames + g.samples_per_block - 1) / g.samples_per_block;
    auto pcm = testing_support::test_signal(c.frames, c.channels, c.rate, 5);
    pcm.resize(static_cast<size_t>(blocks) * g.samples_per_block * c.channels, 0);
    const Bytes coded = encode(pcm, c.channels, g.block_align);

    WAVInfoADPCM header;
    header.format_tag = kWAVFormatADPCM;
    header.channels = c.channels;
    header.bits_per_sample = 4;
    header.sample_rate = c.rate;
    header.block_align = static_cast<uint16_t>(g.block_align);
    header.samples_per_block = static_cast<uint16_t>(g.samples_per_block);
    header.avg_bytes_per_second = static_cast<uint32_t>(g.block_align * c.rate / g.samples_per_block);
    header.set_standard_coefficients();
    // The fmt chunk has 16 basic bytes, a 2-byte extension size, two 2-byte counts and seven
    // 4-byte coefficient pairs: 50. After 12 RIFF bytes and the 8-byte fmt chunk header it ends at
    // 70, the fact value sits at 78, and the data chunk header ends at 90.
    header.fmt_size = 50;
    header.data_offset = 90;
    header.fact_offset = 78;
    // Counts the padding as real frames, so that sfconvert returns whole blocks and its output
    // matches decode() without trimming.
    header.fact_count = static_cast<uint32_t>(blocks * g.samples_per_block);
    header.data_size = static_cast<uint32_t>(coded.size());
    // The RIFF size leaves out the first 8 bytes of the file.
    header.riff_size = 90 + header.data_size - 8;
    Bytes file = header.serialize();
    ASSERT_EQ(file.size(), 90u);
    file.insert(file.end(), coded.begin(), coded.end());
    testing_support::write_file(dir.file("ours.wav"), file);

    ASSERT_TRUE(testing_support::sfconvert_to_pcm16(dir.file("ours.wav"), dir.file("theirs.wav")));
    const auto theirs = testing_support::to_samples(
        testing_support::find_chunk(testing_support::read_file(dir.file("theirs.wav")), "data"));
    EXPECT_EQ(theirs, decode(coded, c.channels, g.block_align));
}

// The last case fills its 500-frame blocks exactly and the others end in a partial one. Test names
// are built from rate and channels, for example 8000Hz_1ch, so a new case needs a pair not used
// yet.
INSTANTIATE_TEST_SUITE_P(RatesAndChannels, MSADPCMInterop,
                         testing::Values(InteropCase{8000, 1, 4321}, InteropCase{22050, 2, 5200},
                                         InteropCase{44100, 2, 9000}, InteropCase{11025, 1, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(info.param.channels) + "ch";
                         });

}  // namespace
}  // namespace audio::msadpcm
