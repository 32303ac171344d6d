// The Info frame: a frame of the stream's own format (padding bit cleared) with the tag where decoders
// look for it after the side information, the counts and the 12-bit delay and padding fields, and no
// frame where the tag does not fit or the stream is no Layer III stream.
#include "audio/formats/mp3/mp3_info_frame.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/formats/mp3/mp3_header.h"

namespace {

uint32_t get32(const uint8_t* at) {
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

TEST(MP3InfoFrameTest, CarriesTheCountsDelayAndPaddingAfterTheSideInformation) {
    struct Case {
        uint8_t header[4];
        int tag_at;
        int length;
    };
    const Case cases[] = {
        {{0xFF, 0xFB, 0x50, 0xC4}, 4 + 17, 208},  // MPEG-1 mono, 44.1 kHz
        {{0xFF, 0xFB, 0x52, 0x44}, 4 + 32, 208},  // MPEG-1 joint stereo, a padded first frame
        {{0xFF, 0xF3, 0x80, 0xC4}, 4 + 9, 208},   // MPEG-2 mono, 22.05 kHz
        {{0xFF, 0xF3, 0x80, 0x44}, 4 + 17, 208},  // MPEG-2 joint stereo
        {{0xFF, 0xE3, 0x88, 0xC4}, 4 + 9, 576},   // MPEG-2.5 mono, 8 kHz
    };
    audio::Mp3InfoFacts facts;
    facts.audio_frames = 463;
    facts.stream_bytes = 96512;
    facts.encoder_delay = 576;
    facts.padding = 1512;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.header[1]) << " " << int(c.header[3]));
        const std::vector<uint8_t> frame = audio::make_mp3_info_frame(c.header, facts);
        ASSERT_EQ(frame.size(), static_cast<size_t>(c.length));
        const auto header = audio::parse_mp3_header(frame.data());
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->frame_length, c.length) << "no padding";
        EXPECT_TRUE(header->matches(*audio::parse_mp3_header(c.header)));
        EXPECT_EQ(audio::mp3_info_tag_offset(c.header), c.tag_at);
        for (int i = 4; i < c.tag_at; ++i) {
            EXPECT_EQ(frame[static_cast<size_t>(i)], 0) << "silent side information, byte " << i;
        }
        const uint8_t* tag = frame.data() + c.tag_at;
        EXPECT_EQ(std::memcmp(tag, "Info", 4), 0);
        EXPECT_EQ(get32(tag + 4), 0x0Fu);
        EXPECT_EQ(get32(tag + 8), 463u);
        EXPECT_EQ(get32(tag + 12), 96512u);
        EXPECT_EQ(tag[16 + 50], 128) << "the table halfway";
        const uint8_t* extension = tag + 120;
        EXPECT_EQ(extension[9] & 0x0F, 1) << "constant bit rate";
        EXPECT_EQ((extension[21] << 4) | (extension[22] >> 4), 576);
        EXPECT_EQ(((extension[22] & 0x0F) << 8) | extension[23], 1512);
        EXPECT_EQ(get32(extension + 28), 96512u);
        EXPECT_TRUE(audio::is_mp3_info_frame(frame.data(), static_cast<int>(frame.size())));
    }
}

TEST(MP3InfoFrameTest, FieldsOutsideTheirRangeAreClampedAndOtherFramesAreNoInfoFrames) {
    const uint8_t header[4] = {0xFF, 0xF3, 0x80, 0xC4};
    audio::Mp3InfoFacts facts;
    facts.encoder_delay = -5;
    facts.padding = 99999;
    const std::vector<uint8_t> frame = audio::make_mp3_info_frame(header, facts);
    ASSERT_FALSE(frame.empty());
    const uint8_t* extension = frame.data() + 13 + 120;
    EXPECT_EQ((extension[21] << 4) | (extension[22] >> 4), 0);
    EXPECT_EQ(((extension[22] & 0x0F) << 8) | extension[23], audio::kMp3InfoMaxSamples);

    const uint8_t too_short[4] = {0xFF, 0xFB, 0x14, 0x44};  // MPEG-1 32 kbit/s at 48 kHz: 96 bytes
    EXPECT_TRUE(audio::make_mp3_info_frame(too_short, facts).empty());
    const uint8_t layer2[4] = {0xFF, 0xFD, 0x94, 0x04};
    EXPECT_TRUE(audio::make_mp3_info_frame(layer2, facts).empty());
    const uint8_t junk[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_TRUE(audio::make_mp3_info_frame(junk, facts).empty());

    std::vector<uint8_t> audio_frame(208, 0x55);
    std::memcpy(audio_frame.data(), header, 4);
    EXPECT_FALSE(audio::is_mp3_info_frame(audio_frame.data(), 208));
    EXPECT_FALSE(audio::is_mp3_info_frame(frame.data(), 10)) << "too few bytes to tell";
}

}  // namespace
