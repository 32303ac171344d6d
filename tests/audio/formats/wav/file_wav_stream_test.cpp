/*
 * Writes a 16-bit WAV to the real disk through WAVFileOutput and the file-backed opener, then lets
 * python judge the result. One output creates the file and a second one, opened for appending,
 * continues it, so the first must be closed before the second opens. The other case checks that
 * appending needs an existing file and leaves no trace when there is none.
 */
#include "audio/formats/wav/file_wav_stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/formats/wav/wav_file_output.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

std::wstring wide(const std::string& s) {
    return std::filesystem::path(s).wstring();
}

// One mono sample is 2 bytes, so block_align is 2 and 16000 Hz gives 32000 bytes a second. The
// data starts at 44: 12 bytes of RIFF header, 8 + 16 of fmt chunk and 8 of data chunk header.
WAVInfoPCM mono16(int rate) {
    WAVInfoPCM h;
    h.format_tag = 1;
    h.channels = 1;
    h.bits_per_sample = 16;
    h.sample_rate = rate;
    h.block_align = 2;
    h.avg_bytes_per_second = static_cast<uint32_t>(rate * 2);
    h.fmt_size = 16;
    h.data_offset = 44;
    return h;
}

// Real files: a recording written in two sessions (the second appends) reads whole in python.
TEST(FileWAVStream, WritesAndAppendsRealFiles) {
    TLX_REQUIRE_TOOL("python3");
    testing_support::TempDir dir;
    const std::string path = dir.file("rec.wav");
    const auto first = testing_support::to_bytes(testing_support::test_signal(3000, 1, 16000));
    const auto second = testing_support::to_bytes(testing_support::test_signal(1000, 1, 16000, 4));
    {
        WAVInfoPCM header = mono16(16000);
        WAVFileOutput out(header, wide(path), false, file_stream_opener());
        ASSERT_TRUE(out.create());
        EXPECT_EQ(out.write_units(first.data(), static_cast<int>(first.size()), 2), 3000u);
        EXPECT_TRUE(out.close());
    }
    {
        // The header goes in blank and create() is not called: an appending output has to be
        // usable straight from its constructor.
        WAVInfoPCM header;
        WAVFileOutput out(header, wide(path), true, file_stream_opener());
        ASSERT_TRUE(out.is_ok());
        EXPECT_EQ(out.write_units(second.data(), static_cast<int>(second.size()), 2), 1000u);
        EXPECT_TRUE(out.close());
    }
    const auto read = testing_support::python_read_wav(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.channels, 1);
    EXPECT_EQ(read.rate, 16000);
    EXPECT_EQ(read.frames, 4000);
    testing_support::Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(read.data, both);
}

TEST(FileWAVStream, AppendingToAMissingFileMakesNoFile) {
    testing_support::TempDir dir;
    const std::string path = dir.file("missing.wav");
    WAVInfoPCM header;
    {
        WAVFileOutput out(header, wide(path), true, file_stream_opener());
        EXPECT_FALSE(out.is_ok());
        EXPECT_FALSE(out.close());
    }
    // Checked after the scope ends, so a file made by the destructor would be noticed too.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace audio
