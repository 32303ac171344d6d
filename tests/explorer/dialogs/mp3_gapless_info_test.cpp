// The conversion's Info-frame stages: the placeholder goes out in front of the first frame, frames are
// counted through runs split anywhere (a header over two runs included), the padding follows from the
// source's samples at the stream's rate, and the final frame replaces the placeholder in the file.
#include "explorer/dialogs/mp3_gapless_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/formats/mp3/mp3_info_frame.h"
#include "audio/mp3enc/mp3enc.h"
#include "audio/pipeline/connect.h"
#include "device/base/text_encoding.h"
#include "tests/support/temp_dir.h"

namespace {

// The end of the chain: keeps every byte.
class Capture : public audio::Consumer<audio::MP3Data> {
  public:
    void on_data(const audio::MP3Data& data) override {
        bytes.insert(bytes.end(), data.buffer.data(), data.buffer.data() + data.frame_length);
    }
    std::vector<uint8_t> bytes;
};

audio::MP3Data run_of(const uint8_t* bytes, int count) {
    audio::MP3Data data;
    data.buffer = SharedBuffer::create_copy(count, bytes);
    data.frame_length = count;
    return data;
}

// `count` frames of MPEG-2 mono, 22.05 kHz, 64 kbit/s (208 bytes; every third one padded).
std::vector<uint8_t> frames_of(int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        const bool padded = i % 3 == 2;
        std::vector<uint8_t> frame(padded ? 209 : 208, static_cast<uint8_t>(i));
        frame[0] = 0xFF;
        frame[1] = 0xF3;
        frame[2] = padded ? 0x82 : 0x80;
        frame[3] = 0xC4;
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

class Mp3GaplessInfoTest : public ::testing::Test {
  protected:
    void SetUp() override { audio::connect<audio::MP3Data>(info.mp3_out(), &capture); }
    void TearDown() override { audio::connect<audio::MP3Data>(info.mp3_out(), nullptr); }
    // 44100 Hz source samples, as the encoder's input would count them.
    void source_samples(int frames) {
        std::vector<uint8_t> pcm(static_cast<size_t>(frames) * 4, 0);
        info.pcm_in()->on_data(audio::PCMData(
            SharedBuffer::create_copy(static_cast<int>(pcm.size()), pcm.data()), 2, 16, 44100));
    }

    // What the stage passed on, saved as a file, with the stage's Info frame written into it, read back.
    void read_captured_file_with_its_info(std::vector<uint8_t>& file) {
        testing_support::TempDir dir;
        const std::string path = dir.file("out.mp3");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(capture.bytes.data()),
                   static_cast<std::streamsize>(capture.bytes.size()));
        ASSERT_TRUE(info.write_into(device::decode_file_name(path)));
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Mp3GaplessInfo info;
    Capture capture;
};

TEST_F(Mp3GaplessInfoTest, CountsFramesThroughRunsSplitAnywhere) {
    const std::vector<uint8_t> stream = frames_of(10);
    // Runs of 1, 2, 3 ... bytes at first, so headers straddle runs, then the rest at once.
    size_t at = 0;
    for (int n = 1; at + static_cast<size_t>(n) < 600; ++n) {
        info.mp3_in()->on_data(run_of(stream.data() + at, n));
        at += static_cast<size_t>(n);
    }
    info.mp3_in()->on_data(run_of(stream.data() + at, static_cast<int>(stream.size() - at)));
    source_samples(9000);

    ASSERT_EQ(capture.bytes.size(), 208 + stream.size());
    EXPECT_TRUE(audio::is_mp3_info_frame(capture.bytes.data(), 208)) << "the placeholder comes first";
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), capture.bytes.begin() + 208));
    EXPECT_EQ(info.padding(), 10 * 576 - kMp3EncoderDelay - 4500) << "9000 samples at 44.1 kHz are 4500 here";

    std::vector<uint8_t> file;
    ASSERT_NO_FATAL_FAILURE(read_captured_file_with_its_info(file));
    ASSERT_EQ(file.size(), capture.bytes.size());
    const uint8_t* tag = file.data() + audio::mp3_info_tag_offset(file.data());
    EXPECT_EQ(std::memcmp(tag, "Info", 4), 0);
    EXPECT_EQ(tag[11], 10) << "ten audio frames";
    EXPECT_EQ((tag[14] << 8) | tag[15], static_cast<int>(file.size()));
    const uint8_t* extension = tag + 120;
    EXPECT_EQ((extension[21] << 4) | (extension[22] >> 4), kMp3EncoderDelay);
    EXPECT_EQ(((extension[22] & 0x0F) << 8) | extension[23], info.padding());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), file.begin() + 208)) << "the frames untouched";
}

TEST_F(Mp3GaplessInfoTest, BytesThatAreNoFramesLeaveThePlaceholderAsItIs) {
    std::vector<uint8_t> stream = frames_of(4);
    stream[208 * 2] = 0x00;  // the third header broken
    info.mp3_in()->on_data(run_of(stream.data(), static_cast<int>(stream.size())));
    source_samples(100);
    std::vector<uint8_t> file;
    ASSERT_NO_FATAL_FAILURE(read_captured_file_with_its_info(file));
    const uint8_t* tag = file.data() + audio::mp3_info_tag_offset(file.data());
    EXPECT_EQ(tag[11], 0) << "no count that could be wrong";
    EXPECT_EQ(tag[120 + 23], 0) << "no padding";
}

}  // namespace
