// Creation of the engine: the output format derived from input rate, channels and bit rate.
#include <gtest/gtest.h>

#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "tests/audio/mp3enc/mp3_check.h"

namespace {

struct Derivation {
    int input_rate;
    int channels;
    int kbps;
    int output_rate;
    int version;
    int frame_samples;
    int mode;
    int lowpass_hz;  // within 2 Hz
    int cutoff_subband;
};

TEST(Mp3Config, DerivesTheOutputFormat) {
    const Derivation cases[] = {
        {44100, 2, 128, 44100, 1, 1152, 1, 15402, 22}, {44100, 2, 64, 22050, 0, 576, 1, 8833, 25},
        {8000, 1, 16, 8000, 0, 576, 3, 4000, 31},      {22050, 1, 32, 22050, 0, 576, 3, 7816, 22},
        {44100, 1, 64, 44100, 1, 1152, 3, 13673, 20},  {44100, 1, 96, 44100, 1, 1152, 3, 18674, 27},
        {48000, 2, 128, 48000, 1, 1152, 1, -1, 20},    {50000, 2, 128, 48000, 1, 1152, 1, -1, 20},
        {44100, 1, 32, 22050, 0, 576, 3, -1, -1},      {7000, 1, 16, 8000, 0, 576, 3, -1, -1},
        {7000, 2, 160, 8000, 0, 576, 1, -1, -1},       {11025, 1, 16, 11025, 0, 576, 3, -1, -1},
        {44099, 2, 64, 22050, 0, 576, 1, -1, -1},      {44100, 2, 320, 44100, 1, 1152, 1, -1, -1},
    };
    for (const Derivation& d : cases) {
        SCOPED_TRACE(std::to_string(d.input_rate) + " " + std::to_string(d.channels) + " " +
                     std::to_string(d.kbps));
        Mp3EncoderConfig* c = mp3enc_create(d.input_rate, d.channels, d.kbps);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->output_rate, d.output_rate);
        EXPECT_EQ(c->version, d.version);
        EXPECT_EQ(mp3enc_frame_samples(c), d.frame_samples);
        EXPECT_EQ(c->mode, d.mode);
        EXPECT_EQ(c->bit_rate, d.kbps);
        EXPECT_EQ(c->reservoir_off, d.kbps >= 320 ? 1 : 0);
        if (d.lowpass_hz >= 0) {
            EXPECT_NEAR(c->lowpass_hz, d.lowpass_hz, 2);
        }
        if (d.cutoff_subband >= 0) {
            EXPECT_EQ(c->state->cutoff_subband, d.cutoff_subband);
        }
        mp3enc_release(c);
    }
}

TEST(Mp3Config, BitRateZeroPicksOneFromTheRate) {
    // A compression ratio of 11.025: 44100 Hz stereo gets 128 kbit/s, 22050 Hz mono 32 kbit/s, and rates
    // above 44100 map to 48000 as with a given bit rate.
    const int cases[][4] = {
        {44100, 2, 44100, 128}, {22050, 1, 22050, 32}, {50000, 2, 48000, 128}, {8000, 1, 8000, 8}};
    for (const auto& c : cases) {
        Mp3EncoderConfig* config = mp3enc_create(c[0], c[1], 0);
        ASSERT_NE(config, nullptr) << c[0];
        EXPECT_EQ(config->output_rate, c[2]);
        EXPECT_EQ(config->bit_rate, c[3]) << c[0];
        mp3enc_release(config);
    }
}

TEST(Mp3Config, AGivenOutputRateIsKept) {
    // Appending to a 44100 Hz stereo 96 kbit/s file must not switch to 22050 Hz frames mid-stream.
    Mp3EncoderConfig* kept = mp3enc_create_at_rate(44100, 2, 96, 44100);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->output_rate, 44100);
    EXPECT_EQ(kept->version, 1);
    std::vector<int16_t> pcm(1152, 300);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(kept, -1)) + 8192);
    std::vector<uint8_t> stream;
    for (int i = 0; i < 10; ++i) {
        const int n = mp3enc_encode(kept, pcm.data(), pcm.data(), 1152, out.data(), 0);
        stream.insert(stream.end(), out.begin(), out.begin() + n);
    }
    const int n = mp3enc_flush(kept, out.data(), 0);
    stream.insert(stream.end(), out.begin(), out.begin() + n);
    mp3enc_release(kept);
    const mp3check::Walk walk = mp3check::walk_frames(stream);
    EXPECT_TRUE(walk.complete) << walk.error;
    EXPECT_EQ(walk.frames[0].version_bits, 3);
    const mp3check::Decoded d = mp3check::decode_mad(stream);
    EXPECT_EQ(d.errors, 0) << d.first_error;

    Mp3EncoderConfig* resampled = mp3enc_create_at_rate(48000, 1, 96, 22050);
    ASSERT_NE(resampled, nullptr);
    EXPECT_EQ(resampled->output_rate, 22050);
    mp3enc_release(resampled);
    EXPECT_EQ(mp3enc_create_at_rate(44100, 1, 144, 44100), nullptr);  // no MPEG-1 144 kbit/s
    EXPECT_EQ(mp3enc_create_at_rate(44100, 1, 128, 12345), nullptr);  // not an MPEG rate
}

TEST(Mp3Config, RefusesFormatsWithoutAHeader) {
    struct Bad {
        int rate, channels, kbps;
    };
    // 144 kbit/s has no MPEG-1 index; 192 kbit/s none at 22050 Hz; channels only 1 or 2; input rates from
    // 1000 Hz to 192000 Hz, so one call never makes more frames than the engine can hold.
    const Bad cases[] = {{44100, 2, 144}, {22050, 1, 192},  {22050, 2, 256}, {44100, 0, 128}, {44100, 3, 128},
                         {999, 1, 16},    {500000, 2, 128}, {44100, 2, 7},   {44100, 2, -1},  {0, 1, 32}};
    for (const Bad& b : cases) {
        Mp3EncoderConfig* c = mp3enc_create(b.rate, b.channels, b.kbps);
        EXPECT_EQ(c, nullptr) << b.rate << " " << b.channels << " " << b.kbps;
        mp3enc_release(c);
    }
}

TEST(Mp3Config, SideInformationLengthFollowsVersionAndChannels) {
    const int cases[][4] = {{44100, 1, 64, 21}, {44100, 2, 128, 36}, {22050, 1, 32, 13}, {22050, 2, 64, 21}};
    for (const auto& c : cases) {
        Mp3EncoderConfig* config = mp3enc_create(c[0], c[1], c[2]);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->state->side_info_length, c[3]);
        mp3enc_release(config);
    }
}

TEST(Mp3Config, RoomTooSmallKeepsTheBytes) {
    Mp3EncoderConfig* c = mp3enc_create(44100, 1, 64);
    ASSERT_NE(c, nullptr);
    std::vector<int16_t> pcm(1152, 100);
    std::vector<uint8_t> out(static_cast<size_t>(mp3enc_output_bound(c, 1152)));
    std::vector<uint8_t> stream;
    int refused = 0;
    for (int call = 0; call < 20; ++call) {
        // A room of 1 byte takes nothing: the bytes wait inside and the next call with room gets them.
        const int room = (call % 3 != 2) ? 1 : static_cast<int>(out.size());
        const int n = mp3enc_encode(c, pcm.data(), nullptr, 1152, out.data(), room);
        if (n < 0) {
            ++refused;
            continue;
        }
        stream.insert(stream.end(), out.begin(), out.begin() + n);
    }
    out.resize(static_cast<size_t>(mp3enc_output_bound(c, -1)));
    const int n = mp3enc_flush(c, out.data(), static_cast<int>(out.size()));
    ASSERT_GE(n, 0);
    stream.insert(stream.end(), out.begin(), out.begin() + n);
    mp3enc_release(c);
    // Refused calls consumed nothing; every accepted sample is in the stream.
    const int accepted = 20 - refused;
    const int frames = (accepted * 1152 + 1728 + 1151) / 1152;
    const mp3check::Walk walk = mp3check::walk_frames(stream);
    EXPECT_TRUE(walk.complete) << walk.error;
    EXPECT_EQ(walk.frames.size(), static_cast<size_t>(frames));
    EXPECT_GT(refused, 0);
}

}  // namespace
