/*
 * Checks the parser that turns four header bytes into a frame's format and length, and the
 * comparison of two parsed headers. Tables of literal headers go through parse_mp3_header, which
 * returns an empty optional for bytes it cannot use. Accepted headers are compared field by field,
 * and matches is then tried on pairs that differ in bit rate or in channels.
 */
#include "audio/formats/mp3/mp3_header.h"

#include <gtest/gtest.h>

namespace {

struct HeaderCase {
    uint8_t bytes[4];
    // Version 3 stands for MPEG-2.5, kbps is in thousands of bits a second, and length is in bytes
    // with the header included.
    int version, layer, channels, rate, kbps, length, samples;
};

TEST(MP3HeaderTest, ParsesHeadersOfEveryVersionAndLayer) {
    // Lengths round down: 144 x 128000 / 44100 gives 417, and the padding bit adds one byte for
    // 418. MPEG-2 Layer III has half the samples, so 72 x 64000 / 22050 gives 208.
    const HeaderCase cases[] = {
        {{0xFF, 0xFB, 0x90, 0x64}, 1, 3, 2, 44100, 128, 417, 1152},
        {{0xFF, 0xFB, 0x92, 0x64}, 1, 3, 2, 44100, 128, 418, 1152},  // padding
        {{0xFF, 0xF3, 0x80, 0xC4}, 2, 3, 1, 22050, 64, 208, 576},
        {{0xFF, 0xE3, 0x88, 0xC4}, 3, 3, 1, 8000, 64, 576, 576},     // MPEG-2.5
        {{0xFF, 0xEB, 0x88, 0xC4}, 3, 3, 1, 8000, 64, 576, 576},     // reserved version code: 2.5
        {{0xFF, 0xFD, 0x94, 0x04}, 1, 2, 2, 48000, 160, 480, 1152},  // Layer II
        {{0xFF, 0xFF, 0x98, 0x00}, 1, 1, 2, 32000, 288, 432, 384},   // Layer I: (12000 x 288 / 32000) x 4
        {{0xFF, 0xE5, 0xE8, 0xC0}, 3, 2, 1, 8000, 160, 2880, 1152},  // the longest frame there is
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.bytes[1]) << " " << int(c.bytes[2]));
        const auto h = audio::parse_mp3_header(c.bytes);
        // This must stop the test on failure, because the lines below dereference h.
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->version, c.version);
        EXPECT_EQ(h->layer, c.layer);
        EXPECT_EQ(h->channels, c.channels);
        EXPECT_EQ(h->sample_rate, c.rate);
        EXPECT_EQ(h->bit_rate, c.kbps);
        EXPECT_EQ(h->frame_length, c.length);
        EXPECT_EQ(h->samples_per_frame, c.samples);
    }
}

TEST(MP3HeaderTest, RejectsWhatIsNoUsableHeader) {
    const uint8_t rejected[][4] = {
        {0xFF, 0xFB, 0x00, 0x64},  // free format
        {0xFF, 0xFB, 0xF0, 0x64},  // bit-rate index 15
        {0xFF, 0xFB, 0x9C, 0x64},  // sample-rate index 3
        {0xFF, 0xF9, 0x90, 0x64},  // layer bits 00
        {0xFF, 0xDB, 0x90, 0x64},  // sync incomplete
        {0x52, 0x49, 0x46, 0x46},  // "RIFF"
    };
    for (const auto& bytes : rejected) {
        EXPECT_FALSE(audio::parse_mp3_header(bytes).has_value());
    }
}

TEST(MP3HeaderTest, FramesMatchOnFormatNotOnBitRate) {
    const uint8_t a[4] = {0xFF, 0xFB, 0x90, 0x64};
    const uint8_t b[4] = {0xFF, 0xFB, 0xB2, 0x64};  // 192 kbit/s, padded
    // The top two bits of the last byte hold the channel mode: 0xC4 is mono, 0x64 joint stereo.
    const uint8_t mono[4] = {0xFF, 0xFB, 0x90, 0xC4};
    EXPECT_TRUE(audio::parse_mp3_header(a)->matches(*audio::parse_mp3_header(b)));
    EXPECT_FALSE(audio::parse_mp3_header(a)->matches(*audio::parse_mp3_header(mono)));
}

}  // namespace
