#include "audio/formats/mp3/file_reader_mp3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "audio/formats/mp3/mp3_info_frame.h"
#include "audio/pipeline/connect.h"
#include "foundation/text_conversion.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace {

using testing_support::Bytes;
using testing_support::repeat;
using testing_support::silent_frame_44k;

class FileReaderMP3Test : public testing::Test {
  protected:
    std::wstring make(const Bytes& bytes, const std::string& name = "file.mp3") {
        const std::string path = m_dir.file(name);
        testing_support::write_file(path, bytes);
        return liba::to_wstring(path.c_str());
    }

    // Every frame the reader delivers, each as the bytes of the frame itself.
    static std::vector<Bytes> frames_of(audio::FileReaderMP3& reader) {
        std::vector<Bytes> frames;
        for (int i = 0; i < 100000; ++i) {
            const audio::MP3Data frame = reader.get_data(1);
            if (frame.empty()) {
                break;
            }
            EXPECT_GE(frame.buffer.length(), frame.frame_length);
            frames.emplace_back(frame.buffer.data(), frame.buffer.data() + frame.frame_length);
        }
        return frames;
    }

    testing_support::TempDir m_dir;
};

Bytes junk(size_t n, unsigned salt) {
    std::mt19937 random(salt);
    Bytes bytes(n);
    for (auto& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return bytes;
}

TEST_F(FileReaderMP3Test, SkipsJunkAndAFalseSyncAndPlaysEveryFrameUpToTheEndOfTheFile) {
    Bytes file = junk(300, 7);
    // A lone header that no second frame confirms.
    const uint8_t false_sync[4] = {0xFF, 0xFB, 0x90, 0x64};
    std::memcpy(&file[20], false_sync, 4);
    const Bytes frames = repeat(silent_frame_44k(), 20);
    file.insert(file.end(), frames.begin(), frames.end());

    audio::FileReaderMP3 reader(make(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_channels(), 2);
    EXPECT_EQ(reader.get_sample_rate(), 44100);
    EXPECT_EQ(reader.get_bits_per_sample(), 16);
    EXPECT_EQ(reader.get_bitrate(), 128000);
    EXPECT_EQ(reader.get_length(), static_cast<int>(file.size()));
    EXPECT_EQ(reader.get_position(), 300);

    const std::vector<Bytes> got = frames_of(reader);
    // The last frame ends exactly at the end of the file and is played too.
    ASSERT_EQ(got.size(), 20u);
    EXPECT_EQ(got.front(), silent_frame_44k());
    EXPECT_EQ(reader.get_position(), static_cast<int>(file.size()));
    EXPECT_TRUE(reader.is_finished());
}

TEST_F(FileReaderMP3Test, TheCopyOfTheLastFrameIsZeroPastTheEndOfTheFile) {
    Bytes file = repeat(silent_frame_44k(), 3);
    file[417 * 2 + 100] = 0x55;  // a byte inside the last frame, to see it copied
    audio::FileReaderMP3 reader(make(file));
    reader.get_data(1);
    reader.get_data(1);
    const audio::MP3Data last = reader.get_data(1);
    ASSERT_EQ(last.frame_length, 417);
    ASSERT_GE(last.buffer.length(), 2000);
    EXPECT_EQ(last.buffer.data()[100], 0x55);
    for (int i = 417; i < last.buffer.length(); ++i) {
        ASSERT_EQ(last.buffer.data()[i], 0) << i;
    }
}

TEST_F(FileReaderMP3Test, FramesLongerThanTheUsualCopyAreDeliveredWhole) {
    // Layer II of MPEG-2.5 at 160 kbit/s and 8000 Hz: 2880 bytes a frame.
    Bytes frame(2880, 0);
    const uint8_t header[4] = {0xFF, 0xE5, 0xE8, 0xC0};
    std::memcpy(frame.data(), header, 4);
    frame[2879] = 0x77;
    audio::FileReaderMP3 reader(make(repeat(frame, 6)));
    ASSERT_TRUE(reader.is_open());
    const std::vector<Bytes> got = frames_of(reader);
    ASSERT_EQ(got.size(), 6u);
    for (const Bytes& f : got) {
        EXPECT_EQ(f, frame);
    }
}

// Taking an empty file for MP3 would hide that it is empty from whoever probes it.
TEST_F(FileReaderMP3Test, AnEmptyFileIsNotTakenForMP3) {
    audio::FileReaderMP3 reader(make({}));
    EXPECT_FALSE(reader.is_open());
    EXPECT_TRUE(reader.is_finished());
    EXPECT_EQ(reader.get_length(), 0);
    EXPECT_EQ(reader.get_channels(), 0);
    EXPECT_EQ(reader.get_sample_rate(), 0);
    EXPECT_EQ(reader.units_to_seconds(1000), 0.0);
    EXPECT_TRUE(reader.get_data(1).empty());
}

TEST_F(FileReaderMP3Test, FilesThatAreNotMP3DoNotOpen) {
    Bytes asf = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    const Bytes frames = repeat(silent_frame_44k(), 10);
    asf.insert(asf.end(), frames.begin(), frames.end());
    const std::vector<int16_t> signal = testing_support::test_signal(44100, 2, 44100);
    const Bytes wav = testing_support::riff_file(
        {{"fmt ", testing_support::pcm_fmt(1, 2, 44100, 16)}, {"data", testing_support::to_bytes(signal)}});
    // Three frames in a row only far behind the start: the search stops after 64 KB.
    Bytes late = junk(200000, 3);
    late.insert(late.end(), frames.begin(), frames.end());
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"random bytes", junk(300000, 11)},
        {"a WAV file", wav},
        {"an ASF file", asf},
        {"a single frame", silent_frame_44k()},
        {"frames far behind the start", late},
        {"three bytes", {0xFF, 0xFB, 0x90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        audio::FileReaderMP3 reader(make(c.bytes));
        EXPECT_FALSE(reader.is_open());
        EXPECT_TRUE(reader.is_finished());
        EXPECT_TRUE(reader.get_data(1).empty());
    }
    audio::FileReaderMP3 missing(liba::to_wstring(m_dir.file("missing.mp3").c_str()));
    EXPECT_FALSE(missing.is_open());
}

TEST_F(FileReaderMP3Test, AnID3v2TagIsSkippedByItsSize) {
    // A tag of 70000 bytes, more than the search reaches, holding bytes that look like frames.
    Bytes file = {'I', 'D', '3', 3, 0, 0, 0, 0x04, 0x22, 0x70};  // synchsafe 70000
    file.resize(10 + 70000, 0);
    const Bytes fake = repeat(testing_support::silent_frame_22k_mono(), 5);
    std::memcpy(&file[100], fake.data(), fake.size());
    const Bytes frames = repeat(silent_frame_44k(), 5);
    file.insert(file.end(), frames.begin(), frames.end());
    audio::FileReaderMP3 reader(make(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_sample_rate(), 44100);
    EXPECT_EQ(reader.get_position(), 70010);
    EXPECT_EQ(frames_of(reader).size(), 5u);
}

// A leading Info frame (its header the stream's, so it confirms the stream like any frame) is no sound:
// neither the first read nor a seek to the start delivers it. Elsewhere it would be an ordinary frame.
TEST_F(FileReaderMP3Test, ALeadingInfoFrameIsNeverDelivered) {
    const Bytes frame = silent_frame_44k();
    audio::Mp3InfoFacts facts;
    facts.audio_frames = 6;
    const std::vector<uint8_t> info = audio::make_mp3_info_frame(frame.data(), facts);
    ASSERT_EQ(info.size(), 417u);
    Bytes file(info.begin(), info.end());
    const Bytes frames = repeat(frame, 6);
    file.insert(file.end(), frames.begin(), frames.end());
    audio::FileReaderMP3 reader(make(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_position(), 417);
    EXPECT_EQ(frames_of(reader), std::vector<Bytes>(6, frame));
    reader.set_position(0);
    EXPECT_EQ(reader.get_position(), 417);
    EXPECT_EQ(frames_of(reader).size(), 6u);
    EXPECT_EQ(reader.get_length(), static_cast<int>(file.size()));
}

TEST_F(FileReaderMP3Test, DamageAndFramesOfAnotherFormatAreSkippedUpToTheNextFrame) {
    Bytes file = repeat(silent_frame_44k(), 10);
    file[417 * 4] = 0x00;  // the fifth frame's header is broken
    const Bytes mono = testing_support::silent_frame_22k_mono();
    file.insert(file.begin() + 417 * 7, mono.begin(), mono.end());
    // A damaged stretch longer than the read buffer.
    const Bytes gap(25000, 0);
    file.insert(file.begin() + 417 * 8 + mono.size(), gap.begin(), gap.end());
    audio::FileReaderMP3 reader(make(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(frames_of(reader).size(), 9u);
    EXPECT_TRUE(reader.is_finished());
}

TEST_F(FileReaderMP3Test, SeekingByByteOffsetResumesAtTheNextFrame) {
    const Bytes file = repeat(silent_frame_44k(), 40);
    audio::FileReaderMP3 reader(make(file));
    ASSERT_TRUE(reader.is_open());
    // 128 kbit/s: 16000 bytes a second.
    EXPECT_EQ(reader.seconds_to_units(1.0), 16000);
    EXPECT_DOUBLE_EQ(reader.units_to_seconds(16000), 1.0);
    reader.set_position(417 * 10 + 5);
    EXPECT_EQ(reader.get_position(), 417 * 10 + 5);
    EXPECT_EQ(frames_of(reader).size(), 29u);
    reader.seek_seconds(0.0);
    EXPECT_EQ(frames_of(reader).size(), 40u);
    reader.set_position(1 << 30);  // past the end: lowered to the file size
    EXPECT_EQ(reader.get_position(), static_cast<int>(file.size()));
    EXPECT_TRUE(reader.is_finished());
}

TEST_F(FileReaderMP3Test, PushUnitsHandsWholeFramesToTheLinkedConsumer) {
    struct Sink : audio::Consumer<audio::MP3Data> {
        void on_data(const audio::MP3Data& data) override { lengths.push_back(data.frame_length); }
        std::vector<int> lengths;
    } sink;
    audio::FileReaderMP3 reader(make(repeat(silent_frame_44k(), 5)));
    audio::connect<audio::MP3Data>(&reader, &sink);
    EXPECT_TRUE(reader.push_units(417 * 2));
    EXPECT_EQ(sink.lengths, (std::vector<int>{417, 417}));
    EXPECT_FALSE(reader.push_units(417 * 10));  // the data runs out first
    EXPECT_EQ(sink.lengths.size(), 5u);
    audio::connect<audio::MP3Data>(&reader, nullptr);
}

}  // namespace
