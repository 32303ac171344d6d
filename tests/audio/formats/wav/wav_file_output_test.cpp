/*
 * Exercises the WAV writer against in-memory files, so that a test can look at the stored bytes
 * while the output is still open. A typical test fills a header, hands it to the output together
 * with the opener of a MemoryFiles, writes blocks and closes, then checks the bytes, often by
 * parsing them again. The header object stays with the test and is shared with the output:
 * appending fills it in, and a fact count set in it before close() ends up in the file.
 */
#include "audio/formats/wav/wav_file_output.h"

#include <gtest/gtest.h>

#include "audio/formats/wav/memory_wav_stream.h"
#include "tests/support/memory_files.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;

// The fields must agree with one another: 2 channels of 16 bits give 4 bytes a frame, and 22050 *
// 4 = 88200 bytes a second. The data starts at 12 + (8 + 16) + 8 = 44.
WAVInfoPCM stereo16() {
    WAVInfoPCM h;
    h.format_tag = 1;
    h.channels = 2;
    h.bits_per_sample = 16;
    h.sample_rate = 22050;
    h.block_align = 4;
    h.avg_bytes_per_second = 88200;
    h.fmt_size = 16;
    h.data_offset = 44;
    return h;
}

// Uses EXPECT rather than ASSERT because ASSERT can't return from a function that has a result.
// After a failed read the header comes back as it is, so the caller's comparisons still run.
WAVInfoPCM reread(const Bytes& bytes) {
    WAVInfoPCM h;
    MemoryWAVStream s(bytes);
    EXPECT_TRUE(h.read(s));
    return h;
}

// Bytes 4 to 7 hold the size, lowest first. The top byte is widened to unsigned before the shift,
// since a value of 128 or more shifted by 24 would run into the sign bit of an int.
uint32_t riff_size(const Bytes& b) {
    return b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24);
}

TEST(WAVFileOutput, NothingIsMadeBeforeTheFirstBlock) {
    testing_support::MemoryFiles files;
    WAVInfoPCM header = stereo16();
    {
        // The inner scope ends before the check for the file, so the destructor has to leave
        // nothing behind either.
        WAVFileOutput out(header, L"a.wav", false, files.opener());
        EXPECT_TRUE(out.is_ok());
        EXPECT_TRUE(out.close());
    }
    EXPECT_FALSE(files.exists(L"a.wav"));
}

TEST(WAVFileOutput, SizesAreWrittenOnClose) {
    testing_support::MemoryFiles files;
    WAVInfoPCM header = stereo16();
    WAVFileOutput out(header, L"a.wav", false, files.opener());
    ASSERT_TRUE(out.create());
    EXPECT_EQ(files.bytes(L"a.wav").size(), 44u);
    const Bytes data(8002, 3);  // the last two bytes are half a frame
    // 8002 / 4 leaves 2000 whole frames; the result counts units, not bytes, and the odd two bytes
    // are not stored.
    EXPECT_EQ(out.write_units(data.data(), 8002, 4), 2000u);
    // Until closed the header still says 0, as a recording cut short would leave it.
    EXPECT_EQ(riff_size(files.bytes(L"a.wav")), 0u);
    EXPECT_TRUE(out.close());
    const Bytes file = files.bytes(L"a.wav");
    ASSERT_EQ(file.size(), 44u + 8000);
    // The RIFF size leaves out its own first 8 bytes: 44 + 8000 - 8 = 8036.
    EXPECT_EQ(riff_size(file), 8036u);
    EXPECT_EQ(reread(file).data_size, 8000u);
}

// A recording in progress keeps the sizes on disk nearly current, so a crash loses little even for
// programs that trust the header.
TEST(WAVFileOutput, SizesOnDiskFollowTheRecording) {
    testing_support::MemoryFiles files;
    WAVInfoPCM header = stereo16();
    WAVFileOutput out(header, L"a.wav", false, files.opener());
    // With 600 bytes a call, the first write stays below the interval and the header keeps its 0;
    // the second brings the total to 1200 and triggers the update.
    out.set_refresh_interval(1000);
    ASSERT_TRUE(out.create());
    const Bytes data(600, 5);
    out.write_units(data.data(), 600, 4);
    EXPECT_EQ(riff_size(files.bytes(L"a.wav")), 0u);
    out.write_units(data.data(), 600, 4);
    EXPECT_EQ(riff_size(files.bytes(L"a.wav")), 44u + 1200 - 8);
    out.write_units(data.data(), 600, 4);
    EXPECT_TRUE(out.is_ok());
    Bytes mid_way = files.bytes(L"a.wav");
    EXPECT_EQ(mid_way.size(), 44u + 1800);
    // Updating the header moves the file position, so this makes sure that the third block went
    // behind the second and not over earlier data.
    EXPECT_EQ(Bytes(mid_way.begin() + 44, mid_way.end()), Bytes(1800, 5));
    EXPECT_TRUE(out.close());
    EXPECT_EQ(riff_size(files.bytes(L"a.wav")), 44u + 1800 - 8);
}

TEST(WAVFileOutput, OddDataGetsItsPadByte) {
    testing_support::MemoryFiles files;
    WAVInfoPCM header = stereo16();
    header.channels = 1;
    header.bits_per_sample = 8;
    header.block_align = 1;
    WAVFileOutput out(header, L"a.wav", false, files.opener());
    ASSERT_TRUE(out.create());
    const Bytes data(7, 128);
    EXPECT_EQ(out.write_units(data.data(), 7, 1), 7u);
    EXPECT_TRUE(out.close());
    const Bytes file = files.bytes(L"a.wav");
    // 44 + 7 data bytes + 1 pad byte = 52. The RIFF size counts the pad (52 - 8 = 44), while the
    // data size stays at 7.
    EXPECT_EQ(file.size(), 52u);
    EXPECT_EQ(riff_size(file), 44u);
    EXPECT_EQ(reread(file).data_size, 7u);
}

// A full disk: the write that runs out of room is reported, the file keeps its whole units and a header
// that says so, and nothing more is written.
TEST(WAVFileOutput, AShortWriteIsReportedAndTheWholeUnitsKept) {
    testing_support::MemoryFiles files;
    // Room for the 60 byte header, the first 130 bytes and 84 more. Of those 84, 65 make one whole
    // block and the remaining 19 must go.
    files.write_budget = 60 + 130 + 84;
    WAVInfoGSM header;
    header.format_tag = 49;
    header.channels = 1;
    header.sample_rate = 8000;
    header.block_align = 65;
    header.samples_per_block = 320;
    header.fmt_size = 20;
    header.data_offset = 60;
    header.fact_offset = 48;
    WAVFileOutput out(header, L"g.wav", false, files.opener());
    ASSERT_TRUE(out.create());
    const Bytes blocks(130, 0x55);
    EXPECT_EQ(out.write_units(blocks.data(), 130, 65), 2u);
    EXPECT_TRUE(out.is_ok());
    EXPECT_EQ(out.write_units(blocks.data(), 130, 65), 1u);  // 84 of 130 bytes fit
    EXPECT_FALSE(out.is_ok());
    EXPECT_EQ(out.write_units(blocks.data(), 130, 65), 0u);
    // Set after the output was made and before close(), which writes the header with the count it
    // holds by then: 3 blocks of 320 samples are 960. close() still finishes the file although it
    // reports the earlier failure.
    header.fact_count = 3 * 320;
    EXPECT_FALSE(out.close());
    const Bytes file = files.bytes(L"g.wav");
    EXPECT_EQ(file.size(), 60u + 195 + 1);  // with the pad byte
    WAVInfoGSM back;
    MemoryWAVStream s(file);
    ASSERT_TRUE(back.read(s));
    EXPECT_EQ(back.data_size, 195u);
    EXPECT_EQ(back.fact_count, 960u);
}

TEST(WAVFileOutput, StopsAtTheRIFFSizeLimit) {
    testing_support::MemoryFiles files;
    WAVInfoPCM header = stereo16();
    WAVFileOutput out(header, L"a.wav", false, files.opener());
    // The limit covers the header as well, so 1000 bytes are left for data. The first call takes
    // 800 of them and the second gets the last 200, which are 50 frames.
    out.set_size_limit(44 + 1000);
    ASSERT_TRUE(out.create());
    const Bytes data(800, 1);
    EXPECT_EQ(out.write_units(data.data(), 800, 4), 200u);
    EXPECT_EQ(out.write_units(data.data(), 800, 4), 50u);
    EXPECT_FALSE(out.is_ok());
    EXPECT_FALSE(out.close());
    EXPECT_EQ(reread(files.bytes(L"a.wav")).data_size, 1000u);
}

TEST(WAVFileOutput, AppendsBehindTheDataAndDropsWhatFollowed) {
    testing_support::MemoryFiles files;
    Bytes old = testing_support::riff_file({{"fmt ", testing_support::pcm_fmt(1, 2, 22050, 16)},
                                            {"data", Bytes(1000, 1)},
                                            {"LIST", Bytes(20, 'i')}});
    files.files[L"a.wav"] = std::make_shared<std::vector<uint8_t>>(old);
    // Left empty on purpose: when appending, the constructor fills it from the existing file.
    WAVInfoPCM header;
    WAVFileOutput out(header, L"a.wav", true, files.opener());
    ASSERT_TRUE(out.is_ok());
    EXPECT_EQ(header.data_size, 1000u);
    const Bytes more(400, 2);
    EXPECT_EQ(out.write_units(more.data(), 400, 4), 100u);
    EXPECT_TRUE(out.close());
    const Bytes file = files.bytes(L"a.wav");
    EXPECT_EQ(file.size(), 44u + 1400);
    EXPECT_EQ(reread(file).data_size, 1400u);
    // The last old byte and the first new one, side by side, show that the new data starts exactly
    // where the old data ended and not behind the LIST chunk.
    EXPECT_EQ(file[44 + 999], 1);
    EXPECT_EQ(file[44 + 1000], 2);
}

TEST(WAVFileOutput, AppendingToSomethingElseFailsAndLeavesItAlone) {
    testing_support::MemoryFiles files;
    const Bytes junk(300, 'j');
    files.files[L"j.wav"] = std::make_shared<std::vector<uint8_t>>(junk);
    WAVInfoPCM header;
    {
        // Scoped so that the failed output is also destroyed before the bytes are compared;
        // neither close() nor the destructor may touch a file that was not recognised.
        WAVFileOutput out(header, L"j.wav", true, files.opener());
        EXPECT_FALSE(out.is_ok());
        EXPECT_EQ(out.write_units(junk.data(), 300, 4), 0u);
        EXPECT_FALSE(out.close());
    }
    EXPECT_EQ(files.bytes(L"j.wav"), junk);
    // An append has to open its file at once and so fails in the constructor; a new file reports
    // the refusal from create().
    files.refuse_open = true;
    WAVFileOutput refused(header, L"x.wav", true, files.opener());
    EXPECT_FALSE(refused.is_ok());
    WAVInfoPCM fresh = stereo16();
    WAVFileOutput cannot_create(fresh, L"y.wav", false, files.opener());
    EXPECT_FALSE(cannot_create.create());
    EXPECT_FALSE(cannot_create.is_ok());
}

}  // namespace
}  // namespace audio
