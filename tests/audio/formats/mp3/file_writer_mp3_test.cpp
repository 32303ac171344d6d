// The MP3 file writer: buffering, append (with a trailing ID3v1 tag), failure reporting, and a whole
// record chain from PCM to a file that decodes completely.
#include "audio/formats/mp3/file_writer_mp3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/codecs/mp3/encoder_mp3.h"
#include "audio/formats/mp3/mp3_info_frame.h"
#include "audio/pipeline/connect.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/mp3_streams.h"
#include "tests/support/temp_dir.h"

namespace {

using audio::FileWriterMP3;
using audio::MP3Data;

std::wstring wide(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

MP3Data run_of(const std::vector<uint8_t>& bytes) {
    MP3Data data;
    data.buffer = SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data());
    data.frame_length = static_cast<int>(bytes.size());
    return data;
}

TEST(Mp3FileWriter, BuffersAndWritesInOrder) {
    testing_support::TempDir dir;
    const std::string path = dir.file("a.mp3");
    std::vector<uint8_t> expected;
    {
        FileWriterMP3 writer(wide(path), false);
        for (int i = 0; i < 300; ++i) {
            const std::vector<uint8_t> run(static_cast<size_t>(417 + i % 3), static_cast<uint8_t>(i));
            writer.on_data(run_of(run));
            expected.insert(expected.end(), run.begin(), run.end());
        }
        EXPECT_LT(read_all(path).size(), expected.size());  // still gathering
        // A run larger than the buffer goes straight to the file, after what was buffered.
        const std::vector<uint8_t> big(200000, 0xAB);
        writer.on_data(run_of(big));
        expected.insert(expected.end(), big.begin(), big.end());
        EXPECT_GE(read_all(path).size(), expected.size() - 0);
        EXPECT_EQ(writer.get_length(), static_cast<int>(expected.size()));
        EXPECT_TRUE(writer.close());
        EXPECT_TRUE(writer.is_ok());
    }
    EXPECT_EQ(read_all(path), expected);
}

TEST(Mp3FileWriter, AppendsBehindExistingBytesAndKeepsTheTag) {
    testing_support::TempDir dir;
    const std::string plain = dir.file("plain.mp3");
    write_all(plain, std::vector<uint8_t>(5000, 1));
    {
        FileWriterMP3 writer(wide(plain), true);
        EXPECT_EQ(writer.get_length(), 5000);
        writer.on_data(run_of({9, 9, 9}));
    }
    std::vector<uint8_t> expected(5003, 1);
    expected[5000] = expected[5001] = expected[5002] = 9;
    EXPECT_EQ(read_all(plain), expected);

    const std::string tagged = dir.file("tagged.mp3");
    std::vector<uint8_t> tag(128, ' ');
    std::memcpy(tag.data(), "TAGTitle", 8);
    std::vector<uint8_t> original(1000 + tag.size(), 2);
    std::copy(tag.begin(), tag.end(), original.begin() + 1000);
    write_all(tagged, original);
    {
        FileWriterMP3 writer(wide(tagged), true);
        EXPECT_EQ(writer.get_length(), 1000);
        writer.on_data(run_of({7, 7}));
        EXPECT_TRUE(writer.close());
    }
    std::vector<uint8_t> appended(1002 + tag.size(), 2);
    appended[1000] = appended[1001] = 7;
    std::copy(tag.begin(), tag.end(), appended.begin() + 1002);
    EXPECT_EQ(read_all(tagged), appended);
}

// Held at most a second of the stream (the record chain's setting), or until write_held: a copy of the
// file taken before close, as a killed program leaves it, has all but the held bytes. When appending, the
// copy also ends with the file's tag.
TEST(Mp3FileWriter, AFileKilledBeforeCloseHasAllButTheHeldBytesAndItsTag) {
    testing_support::TempDir dir;
    const std::string path = dir.file("rec.mp3");
    std::vector<uint8_t> tag(128, ' ');
    std::memcpy(tag.data(), "TAGMemo", 7);
    std::vector<uint8_t> old_frames(700, 3);
    std::vector<uint8_t> original = old_frames;
    original.insert(original.end(), tag.begin(), tag.end());
    write_all(path, original);
    FileWriterMP3 writer(wide(path), true);
    EXPECT_EQ(read_all(path), original) << "opening changes nothing";
    writer.hold_at_most(4000);  // 32 kbit/s
    std::vector<uint8_t> expected = old_frames;
    for (int i = 0; i < 20; ++i) {
        const std::vector<uint8_t> run(417, static_cast<uint8_t>(i));
        writer.on_data(run_of(run));
        expected.insert(expected.end(), run.begin(), run.end());
        const std::vector<uint8_t> killed = read_all(path);
        ASSERT_GE(killed.size(), tag.size());
        EXPECT_TRUE(std::equal(tag.begin(), tag.end(), killed.end() - 128)) << "the tag is gone";
        const size_t frames = killed.size() - tag.size();
        EXPECT_GT(frames + 4000, expected.size()) << "more than a second held";
        EXPECT_TRUE(std::equal(killed.begin(), killed.begin() + static_cast<long>(frames), expected.begin()));
    }
    writer.write_held();
    std::vector<uint8_t> whole = expected;
    whole.insert(whole.end(), tag.begin(), tag.end());
    EXPECT_EQ(read_all(path), whole);
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(read_all(path), whole);
}

// An Info frame whose counts would describe another stream: at the start of a new file, and at the start
// of a file appended to, it keeps everything but its tag name; anywhere else it passes as it is.
TEST(Mp3FileWriter, AnInfoFrameAtTheStartLosesItsTagName) {
    const uint8_t header[4] = {0xFF, 0xF3, 0x80, 0xC4};  // MPEG-2 mono, 22.05 kHz, 64 kbit/s
    audio::Mp3InfoFacts facts;
    facts.audio_frames = 10;
    facts.padding = 900;
    const std::vector<uint8_t> info = audio::make_mp3_info_frame(header, facts);
    ASSERT_EQ(info.size(), 208u);
    const int tag = audio::mp3_info_tag_offset(header);
    std::vector<uint8_t> plain = info;
    std::fill(plain.begin() + tag, plain.begin() + tag + 4, 0);
    std::vector<uint8_t> audio_run(208 * 3, 0x5A);
    std::copy(header, header + 4, audio_run.begin());

    testing_support::TempDir dir;
    const std::string fresh = dir.file("copied.mp3");
    {
        FileWriterMP3 writer(wide(fresh), false);
        writer.on_data(run_of(info));
        writer.on_data(run_of(audio_run));
        writer.on_data(run_of(info));  // not at the start: kept
        EXPECT_TRUE(writer.close());
    }
    std::vector<uint8_t> expected = plain;
    expected.insert(expected.end(), audio_run.begin(), audio_run.end());
    expected.insert(expected.end(), info.begin(), info.end());
    EXPECT_EQ(read_all(fresh), expected);
    EXPECT_FALSE(audio::is_mp3_info_frame(expected.data(), 208));

    const std::string grown = dir.file("converted.mp3");
    std::vector<uint8_t> existing = info;
    existing.insert(existing.end(), audio_run.begin(), audio_run.end());
    write_all(grown, existing);
    {
        FileWriterMP3 writer(wide(grown), true);
        writer.on_data(run_of(audio_run));
        EXPECT_TRUE(writer.close());
    }
    expected = plain;
    expected.insert(expected.end(), audio_run.begin(), audio_run.end());
    expected.insert(expected.end(), audio_run.begin(), audio_run.end());
    EXPECT_EQ(read_all(grown), expected);
}

TEST(Mp3FileWriter, AFileThatCannotBeMadeReportsIt) {
    testing_support::TempDir dir;
    FileWriterMP3 writer(wide(dir.file("missing/folder/x.mp3")), false);
    EXPECT_FALSE(writer.is_ok());
    writer.on_data(run_of({1, 2, 3}));
    EXPECT_EQ(writer.get_length(), 0);
    EXPECT_FALSE(writer.close());
}

// A full disk: the length counts what reached the file, the failure says why, and a new file that got no
// byte at all is not left behind.
TEST(Mp3FileWriter, AFullDiskCountsOnlyWrittenBytesAndLeavesNoEmptyFile) {
    testing_support::TempDir dir;
    const std::vector<uint8_t> run(50000, 0x5A);
    {
        const std::string path = dir.file("full.mp3");
        testing_support::FileSizeLimit limit(1000);
        FileWriterMP3 writer(wide(path), false);
        for (int i = 0; i < 6; ++i) {
            writer.on_data(run_of(run));
        }
        EXPECT_FALSE(writer.is_ok());
        EXPECT_EQ(writer.get_length(), 1000);
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(writer.write_error(), EFBIG);
        EXPECT_EQ(read_all(path).size(), 1000u);
    }
    {
        const std::string path = dir.file("none.mp3");
        testing_support::FileSizeLimit limit(0);
        FileWriterMP3 writer(wide(path), false);
        writer.on_data(run_of(run));
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(writer.get_length(), 0);
        EXPECT_FALSE(std::ifstream(path).good());
    }
}

// A file that a killed recording left ends in part of a frame: appending writes over it, so the stream
// goes on without a broken frame between the old and the new.
TEST(Mp3FileWriter, AppendingWritesOverAPartOfAFrameAtTheEnd) {
    testing_support::TempDir dir;
    const std::string path = dir.file("killed.mp3");
    const std::vector<uint8_t> frame = testing_support::silent_frame_22k_mono();
    std::vector<uint8_t> killed = testing_support::repeat(frame, 3);
    killed.insert(killed.end(), frame.begin(), frame.begin() + 100);
    write_all(path, killed);
    {
        FileWriterMP3 writer(wide(path), true);
        EXPECT_EQ(writer.get_length(), 3 * 208);
        writer.on_data(run_of(testing_support::repeat(frame, 2)));
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(read_all(path), testing_support::repeat(frame, 5));
}

// A full disk in the middle of a frame: the file is cut back to the frames that reached it whole.
TEST(Mp3FileWriter, AFullDiskLeavesOnlyWholeFrames) {
    testing_support::TempDir dir;
    const std::string path = dir.file("frames.mp3");
    const std::vector<uint8_t> frames = testing_support::repeat(testing_support::silent_frame_22k_mono(), 10);
    {
        testing_support::FileSizeLimit limit(1000);  // four frames of 208 bytes and part of a fifth
        FileWriterMP3 writer(wide(path), false);
        writer.on_data(run_of(std::vector<uint8_t>(frames.begin(), frames.begin() + 300)));
        writer.on_data(run_of(std::vector<uint8_t>(frames.begin() + 300, frames.end())));
        EXPECT_FALSE(writer.close());
        EXPECT_EQ(writer.get_length(), 4 * 208);
    }
    EXPECT_EQ(read_all(path), std::vector<uint8_t>(frames.begin(), frames.begin() + 4 * 208));
}

TEST(Mp3FileWriter, RecordChainMakesACompleteFile) {
    testing_support::TempDir dir;
    const std::string path = dir.file("rec.mp3");
    const int rate = 22050;
    {
        FileWriterMP3 writer(wide(path), false);
        audio::EncoderMP3 encoder(32000);
        audio::connect<MP3Data>(&encoder, &writer);
        std::vector<int16_t> block(441);
        for (int i = 0; i < 3 * rate / 441; ++i) {
            for (size_t k = 0; k < block.size(); ++k) {
                block[k] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (i * 441 + k) / rate));
            }
            encoder.on_data(audio::PCMData(SharedBuffer::create_copy(441 * 2, block.data()), 1, 16, rate));
        }
        encoder.finish();
        audio::connect<MP3Data>(&encoder, nullptr);
        EXPECT_TRUE(writer.close());
    }
    const std::vector<uint8_t> file = read_all(path);
    // Frames of 104 or 105 bytes from the first byte to the last.
    size_t at = 0;
    int frames = 0;
    while (at + 4 <= file.size()) {
        ASSERT_EQ(file[at], 0xFF) << at;
        ASSERT_EQ(file[at + 1], 0xF3) << at;
        at += 104 + ((file[at + 2] >> 1) & 1);
        ++frames;
    }
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(frames, (3 * rate + 1728 + 575) / 576);
}

}  // namespace
