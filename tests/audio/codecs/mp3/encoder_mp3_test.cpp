// The MP3 encoder stage: block handling, sample conversion, format changes and the end of the stream, with
// the pushed bytes checked by walking and decoding them, and whole outputs pinned by their hash.
#include "audio/codecs/mp3/encoder_mp3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio/pipeline/connect.h"
#include "tests/audio/mp3enc/mp3_check.h"
#include "tests/support/byte_hash.h"

namespace {

using audio::EncoderMP3;
using audio::MP3Data;
using audio::PCMData;
using testing_support::fnv1a;

class Capture : public audio::Consumer<MP3Data> {
  public:
    void on_data(const MP3Data& data) override {
        ++pushes;
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + data.frame_length);
    }
    std::vector<uint8_t> bytes;
    int pushes = 0;
};

PCMData block_of(const std::vector<int16_t>& samples, int channels, int rate) {
    return PCMData(SharedBuffer::create_copy(static_cast<int>(samples.size() * 2), samples.data()), channels,
                   16, rate);
}

PCMData bytes_block(const std::vector<uint8_t>& bytes, int channels, int bits, int rate) {
    return PCMData(SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data()), channels, bits,
                   rate);
}

class Mp3Stage : public ::testing::Test {
  protected:
    void link(EncoderMP3* stage) { audio::connect<MP3Data>(stage, &m_capture); }
    Capture m_capture;
};

TEST_F(Mp3Stage, AFullFrameIsHeldUntilMoreArrives) {
    EncoderMP3 stage(128000);
    link(&stage);
    // Mono 16-bit at 44100 Hz: 1152-sample frames of 2304 bytes.
    const std::vector<int16_t> frame(1152, 1000);
    for (int i = 0; i < 2; ++i) {
        stage.on_data(block_of(frame, 1, 44100));
    }
    EXPECT_EQ(m_capture.pushes, 0);  // lead-in and look-ahead: nothing coded yet
    stage.on_data(block_of(std::vector<int16_t>(10, 0), 1, 44100));
    EXPECT_EQ(m_capture.pushes, 1);  // the second frame completed and the first frame came out
    stage.finish();
    const mp3check::Walk walk = mp3check::walk_frames(m_capture.bytes);
    EXPECT_TRUE(walk.complete) << walk.error;
    EXPECT_EQ(walk.frames.size(), static_cast<size_t>((2 * 1152 + 10 + 1728 + 1151) / 1152));
    audio::connect<MP3Data>(&stage, nullptr);
}

TEST_F(Mp3Stage, ShortBlocksAccumulate) {
    const std::vector<int16_t> pcm = mp3check::sine(22050, 1, 1.0, 500, 8000);
    std::vector<uint8_t> whole;
    {
        EncoderMP3 stage(32000);
        link(&stage);
        stage.on_data(block_of(pcm, 1, 22050));
        stage.finish();
        whole = m_capture.bytes;
        audio::connect<MP3Data>(&stage, nullptr);
    }
    m_capture.bytes.clear();
    EncoderMP3 stage(32000);
    link(&stage);
    for (size_t at = 0; at < pcm.size(); at += 37) {
        const size_t n = std::min<size_t>(37, pcm.size() - at);
        stage.on_data(block_of(std::vector<int16_t>(pcm.begin() + at, pcm.begin() + at + n), 1, 22050));
    }
    stage.finish();
    EXPECT_EQ(m_capture.bytes, whole);
    audio::connect<MP3Data>(&stage, nullptr);
}

TEST_F(Mp3Stage, EightBitSilenceIsSilence) {
    const mp3check::Encoded expected = mp3check::encode(std::vector<int16_t>(8000, 0), 1, 8000, 16);
    EncoderMP3 stage(16000);
    link(&stage);
    stage.on_data(bytes_block(std::vector<uint8_t>(8000, 128), 1, 8, 8000));
    stage.finish();
    EXPECT_EQ(m_capture.bytes, expected.bytes);
    audio::connect<MP3Data>(&stage, nullptr);
}

TEST_F(Mp3Stage, RefusesWhatItCannotCode) {
    EncoderMP3 stage(64000);
    link(&stage);
    // 24- and 32-bit PCM, three channels, no rate, and a rate with no MP3 format at this bit rate.
    stage.on_data(bytes_block(std::vector<uint8_t>(3 * 1152 * 8, 7), 2, 24, 44100));
    stage.on_data(bytes_block(std::vector<uint8_t>(4 * 1152 * 8, 7), 2, 32, 44100));
    stage.on_data(bytes_block(std::vector<uint8_t>(6000, 0), 3, 16, 44100));
    stage.on_data(bytes_block(std::vector<uint8_t>(6000, 0), 1, 16, 0));
    EXPECT_FALSE(stage.has_engine());
    EncoderMP3 odd(144000);  // 144 kbit/s has no MPEG-1 row entry
    audio::connect<MP3Data>(&odd, &m_capture);
    odd.on_data(block_of(std::vector<int16_t>(20000, 5), 2, 44100));
    EXPECT_FALSE(odd.has_engine());
    odd.finish();
    EXPECT_TRUE(m_capture.bytes.empty());
    audio::connect<MP3Data>(&odd, nullptr);
    audio::connect<MP3Data>(&stage, nullptr);
    EXPECT_EQ(stage.get_bitrate(), 64000);
    EXPECT_TRUE(stage.get_data(100).empty());
}

TEST_F(Mp3Stage, FormatChangeEndsTheFirstStreamCompletely) {
    EncoderMP3 stage(32000);
    link(&stage);
    // 11025 samples at 22050 Hz, of which the last 393 are still pending when the format changes.
    stage.on_data(block_of(mp3check::sine(22050, 1, 0.5, 300, 9000), 1, 22050));
    stage.on_data(block_of(mp3check::sine(8000, 1, 0.5, 300, 9000), 1, 8000));
    stage.finish();
    audio::connect<MP3Data>(&stage, nullptr);
    const mp3check::Walk walk = mp3check::walk_frames(m_capture.bytes);
    ASSERT_TRUE(walk.complete) << walk.error;  // both streams end with a whole frame
    size_t first = 0;
    while (first < walk.frames.size() && walk.frames[first].version_bits == 2) {
        ++first;  // MPEG-2 frames at 22050 Hz
    }
    EXPECT_EQ(first, static_cast<size_t>((11025 + 1728 + 575) / 576));  // pending samples coded too
    EXPECT_EQ(walk.frames.size() - first, static_cast<size_t>((4000 + 1728 + 575) / 576));
    EXPECT_EQ(walk.frames.back().version_bits, 0);  // MPEG-2.5 at 8000 Hz
}

TEST_F(Mp3Stage, TheEndOfARecordingIsKept) {
    // One second of silence, then 0.4 s of tone: after finish() the decoded stream holds all of it.
    const int rate = 8000;
    std::vector<int16_t> pcm(static_cast<size_t>(rate), 0);
    const std::vector<int16_t> tone = mp3check::sine(rate, 1, 0.4, 440, 12000);
    pcm.insert(pcm.end(), tone.begin(), tone.end());
    {
        EncoderMP3 stage(16000);
        link(&stage);
        for (size_t at = 0; at < pcm.size(); at += 1000) {
            stage.on_data(block_of(
                std::vector<int16_t>(pcm.begin() + at, pcm.begin() + std::min(pcm.size(), at + 1000)), 1,
                rate));
        }
        // No finish(): the destructor ends the stream while the consumer is still linked.
    }
    const mp3check::Walk walk = mp3check::walk_frames(m_capture.bytes);
    ASSERT_TRUE(walk.complete) << walk.error;
    const mp3check::Decoded d = mp3check::decode_mad(m_capture.bytes);
    if (!d.available) {
        GTEST_SKIP() << "libmad is not part of this build";
    }
    EXPECT_EQ(d.errors, 0);
    const size_t end = pcm.size() + 1105;
    ASSERT_GE(d.pcm.size(), end);
    const double level = mp3check::rms(d.pcm, end - 800, end - 100);
    EXPECT_NEAR(20 * std::log10(level / (12000 / std::sqrt(2.0))), 0.0, 1.0);
}

// Little-endian PCM bytes of a music-like signal made with integer arithmetic only.
std::vector<uint8_t> program_bytes(int rate, int channels, int bits, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<uint8_t> bytes;
    uint32_t noise = 777;
    for (int n = 0; n < frames; ++n) {
        const int envelope = 3000 + (n % 16000 < 8000 ? n % 8000 : 8000 - n % 8000);
        for (int ch = 0; ch < channels; ++ch) {
            const int period = 89 + 14 * ch;
            noise = noise * 1664525u + 1013904223u;
            const int value =
                ((n % period) * 2000 / period - 1000) * envelope / 1000 + static_cast<int>(noise >> 24) - 128;
            if (bits == 16) {
                const auto u = static_cast<uint16_t>(static_cast<int16_t>(value));
                bytes.push_back(static_cast<uint8_t>(u & 0xFF));
                bytes.push_back(static_cast<uint8_t>(u >> 8));
            } else {
                bytes.push_back(static_cast<uint8_t>(128 + value / 256));
            }
        }
    }
    return bytes;
}

TEST(Mp3StageGolden, EveryConversionKeepsItsBytes) {
    struct Case {
        int rate, channels, bits, bit_rate, output_rate, output_channels, block;
        size_t size;
        int pushes;
        uint64_t hash;
    };
    const Case cases[] = {
        {44100, 2, 16, 128000, 0, 0, 20000, 20062, 46,
         0x67a5a8f4c3b12a76ull},  // the recorder's blocks: 5000 stereo frames
        {44100, 2, 16, 64000, 0, 0, 20000, 10240, 46, 0x0c1910d72f928691ull},  // resampled to 22050
        {44100, 2, 16, 128000, 0, 0, 4608, 20062, 46,
         0x67a5a8f4c3b12a76ull},  // blocks that each end exactly on a frame
        {44100, 2, 16, 64000, 0, 0, 1001, 10240, 46,
         0x0c1910d72f928691ull},  // blocks that end inside a sample frame
        {22050, 1, 16, 32000, 0, 0, 777, 5120, 46, 0xb0a8aa941129fc3eull},  // mono
        {11025, 2, 8, 32000, 0, 0, 3000, 5433, 23, 0x6acf3f8f83865e0full},  // 8-bit stereo
        {8000, 1, 8, 16000, 0, 0, 999, 2880, 17, 0xe3a3c24c4a2513c2ull},    // 8-bit mono, odd blocks
        {44100, 2, 16, 64000, 0, 1, 20000, 10031, 46,
         0xf04278cf3f2ca7caull},  // stereo coded as mono (appending to a mono file)
        {22050, 1, 16, 64000, 0, 2, 5000, 10240, 46, 0x02d987cc104964d1ull},  // mono coded as stereo
        {48000, 2, 16, 64000, 24000, 0, 20000, 10176, 50,
         0x250ebd3d264f5054ull},  // appended at the file's rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bit, "
                                        << c.bit_rate << " bit/s, blocks of " << c.block);
        const std::vector<uint8_t> pcm = program_bytes(c.rate, c.channels, c.bits, 1.2);
        Capture capture;
        {
            EncoderMP3 stage(c.bit_rate, c.output_rate, c.output_channels);
            audio::connect<MP3Data>(&stage, &capture);
            for (size_t at = 0; at < pcm.size(); at += static_cast<size_t>(c.block)) {
                const size_t n = std::min(static_cast<size_t>(c.block), pcm.size() - at);
                stage.on_data(PCMData(SharedBuffer::create_copy(static_cast<int>(n), pcm.data() + at),
                                      c.channels, c.bits, c.rate));
            }
            stage.finish();
            audio::connect<MP3Data>(&stage, nullptr);
        }
        EXPECT_EQ(capture.bytes.size(), c.size);
        EXPECT_EQ(capture.pushes, c.pushes);
        EXPECT_EQ(fnv1a(capture.bytes), c.hash);
    }
}

// Keeps every pushed run as it came (a share of its block), as a file writer's queue does.
class Keeper : public audio::Consumer<MP3Data> {
  public:
    void on_data(const MP3Data& data) override {
        kept.push_back(data);
        copied.insert(copied.end(), data.buffer.data(), data.buffer.data() + data.frame_length);
    }
    std::vector<uint8_t> kept_bytes() const {
        std::vector<uint8_t> bytes;
        for (const MP3Data& d : kept) {
            bytes.insert(bytes.end(), d.buffer.data(), d.buffer.data() + d.frame_length);
        }
        return bytes;
    }
    std::vector<MP3Data> kept;
    std::vector<uint8_t> copied;  // what each run held when it arrived
};

TEST(Mp3StageGolden, RunsAConsumerKeepsAreNeverWrittenAgain) {
    // The engine writes into the block it pushes; a block a consumer still holds must stay as it was.
    const std::vector<uint8_t> pcm = program_bytes(44100, 2, 16, 1.0);
    Keeper keeper;
    EncoderMP3 stage(128000);
    audio::connect<MP3Data>(&stage, &keeper);
    for (size_t at = 0; at < pcm.size(); at += 4000) {
        const size_t n = std::min<size_t>(4000, pcm.size() - at);
        stage.on_data(PCMData(SharedBuffer::create_copy(static_cast<int>(n), pcm.data() + at), 2, 16, 44100));
    }
    stage.finish();
    audio::connect<MP3Data>(&stage, nullptr);
    ASSERT_GT(keeper.kept.size(), 10u);
    EXPECT_EQ(keeper.kept_bytes(), keeper.copied);
}

}  // namespace
