// The MP3 stage's whole output pinned by its length, its push count and a hash of its bytes, for each
// sample conversion it makes (16- and 8-bit, stereo, mono, stereo coded as mono, mono coded as stereo, an
// appended file's rate) and for blocks that end inside a sample frame or exactly on a frame. A change to
// how the stage gathers and hands on its samples must leave every one of these as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/pipeline/connect.h"

namespace {

using audio::EncoderMP3;
using audio::MP3Data;
using audio::PCMData;

class Capture : public audio::Consumer<MP3Data> {
  public:
    void on_data(const MP3Data& data) override {
        ++pushes;
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + data.frame_length);
    }
    std::vector<uint8_t> bytes;
    int pushes = 0;
};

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

uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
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
