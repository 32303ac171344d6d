/*
 * Feeds blocks of PCM, MS ADPCM and GSM to the WAV writers and checks the files byte by byte,
 * through the matching readers and with outside programs. Files that other programs must open lie
 * in a temporary directory; the rest live in MemoryFiles, whose opener the writer takes and whose
 * write budget imitates a full disk. Coded recordings run from an encoder into a connected writer,
 * so the encoder has to finish before the writer closes, and links are cut while both ends still
 * exist. PCM lengths count bytes, coded lengths count blocks.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/gsm/encoder_gsm.h"
#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/codecs/msadpcm/encoder_adpcm.h"
#include "audio/codecs/msadpcm/ms_adpcm.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/formats/wav/file_writer_wav_adpcm.h"
#include "audio/formats/wav/file_writer_wav_gsm.h"
#include "audio/formats/wav/file_writer_wav_pcm.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/gsm_frames.h"
#include "tests/support/memory_files.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;

std::wstring wide(const std::string& s) {
    return std::filesystem::path(s).wstring();
}

// The bytes are copied into the shared buffer, so callers may pass a temporary such as Bytes(400,
// 0).
PCMData pcm_of(const Bytes& bytes, int channels, int bits, int rate) {
    return PCMData(SharedBuffer::create_copy(static_cast<int>(bytes.size()), bytes.data()), channels, bits,
                   rate);
}

// Reads a little-endian header field; at + 3 must lie inside b, since nothing is checked here. The
// top byte is widened to unsigned first because a value of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32_at(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// sfinfo's report of a file: data format, frame count and rate, as it prints them.
struct SfInfo {
    std::string format;
    int channels = 0;
    long frames = 0;
    double rate = 0;
};

// A line that the tool does not print leaves its field empty or zero, so a failed run shows up as
// a mismatch in the test that compares it. The channel pattern accepts both "1 channel" and "2
// channels".
SfInfo sfinfo(const std::string& path) {
    const auto r = testing_support::run_tool({"sfinfo", path});
    SfInfo out;
    std::smatch m;
    if (std::regex_search(r.output, m, std::regex("Data Format\\s+(.*)"))) {
        out.format = m[1];
    }
    if (std::regex_search(r.output, m, std::regex("(\\d+) channels?, (\\d+) frames"))) {
        out.channels = std::stoi(m[1]);
        out.frames = std::stol(m[2]);
    }
    if (std::regex_search(r.output, m, std::regex("Sampling Rate\\s+([0-9.]+)"))) {
        out.rate = std::stod(m[1]);
    }
    return out;
}

TEST(FileWriterWAVPCM, ANewWriterWithoutBlocksLeavesNoFile) {
    testing_support::TempDir dir;
    { FileWriterWAVPCM writer(wide(dir.file("none.wav")), false); }
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.wav")));
}

// The first block fixes the format; the file is read by python and sfinfo as written.
TEST(FileWriterWAVPCM, WritesFilesThatOtherProgramsRead) {
    TLX_REQUIRE_TOOL("python3");
    testing_support::TempDir dir;
    const std::string path = dir.file("rec.wav");
    const Bytes a = testing_support::to_bytes(testing_support::test_signal(3000, 2, 22050));
    const Bytes b = testing_support::to_bytes(testing_support::test_signal(1000, 2, 22050, 2));
    {
        FileWriterWAVPCM writer(wide(path), false);
        testing_support::Collector<PCMData> after;
        connect<PCMData>(&writer, &after);
        writer.on_data(pcm_of(a, 2, 16, 22050));
        // 22050 frames of 2 channels and 2 bytes are 88200 bytes a second; the bitrate is that
        // times 8.
        EXPECT_EQ(writer.get_bitrate(), 88200 * 8);
        writer.on_data(pcm_of(Bytes(400, 0), 1, 16, 22050));  // another format: skipped
        writer.on_data(pcm_of(b, 2, 16, 22050));
        EXPECT_EQ(after.blocks.size(), 3u);  // everything passes on unchanged
        // Length is in bytes of accepted data: 3000 + 1000 frames of 4 bytes. The 400 mono bytes
        // are passed on but not counted.
        EXPECT_EQ(writer.get_length(), 16000);
        EXPECT_TRUE(writer.is_ok());
        EXPECT_TRUE(writer.close());
        // The collector is declared after the writer and so dies first; the link is cut while both
        // are alive.
        connect<PCMData>(&writer, nullptr);
    }
    const Bytes file = testing_support::read_file(path);
    // The RIFF size leaves out its own first 8 bytes, so 44 of header and 16000 of data give
    // 16036. Offset 28 holds the bytes per second.
    EXPECT_EQ(le32_at(file, 4), 44u + 16000 - 8);
    EXPECT_EQ(le32_at(file, 28), 88200u);
    const auto read = testing_support::python_read_wav(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.channels, 2);
    EXPECT_EQ(read.sample_width, 2);
    EXPECT_EQ(read.rate, 22050);
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(read.data, both);
    if (!testing_support::find_tool("sfinfo").empty()) {
        const SfInfo info = sfinfo(path);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.frames, 4000);
        EXPECT_EQ(info.rate, 22050.0);
    }
}

TEST(FileWriterWAVPCM, AppendingContinuesBehindTheData) {
    TLX_REQUIRE_TOOL("python3");
    testing_support::TempDir dir;
    const std::string path = dir.file("old.wav");
    const Bytes old = testing_support::to_bytes(testing_support::test_signal(250, 2, 8000));
    ASSERT_TRUE(testing_support::python_write_wav(path, 2, 2, 8000, old));
    const Bytes more = testing_support::to_bytes(testing_support::test_signal(100, 2, 8000, 3));
    {
        FileWriterWAVPCM writer(wide(path), true);
        ASSERT_TRUE(writer.is_ok());
        // The length starts from the data already there: 250 stereo frames of 4 bytes. The 100 new
        // frames bring it to 1400.
        EXPECT_EQ(writer.get_length(), 1000);
        writer.on_data(pcm_of(more, 2, 16, 8000));
        // There is no close() in this scope, so destroying the writer has to leave a file that
        // python can read.
        EXPECT_EQ(writer.get_length(), 1400);
    }
    const auto read = testing_support::python_read_wav(path);
    ASSERT_TRUE(read.ok);
    Bytes both = old;
    both.insert(both.end(), more.begin(), more.end());
    EXPECT_EQ(read.data, both);
    // Appending to something that is not a PCM WAV fails and leaves it alone.
    const Bytes junk(100, 'j');
    testing_support::write_file(dir.file("junk.wav"), junk);
    {
        FileWriterWAVPCM writer(wide(dir.file("junk.wav")), true);
        EXPECT_FALSE(writer.is_ok());
        // A block given to a writer that failed to open must do no harm; the comparison at the end
        // of the test proves that no byte of the file changed.
        writer.on_data(pcm_of(more, 2, 16, 8000));
        EXPECT_FALSE(writer.close());
    }
    EXPECT_EQ(testing_support::read_file(dir.file("junk.wav")), junk);
}

// A full disk is reported, never hidden; what reached the disk stays playable.
TEST(FileWriterWAVPCM, AFullDiskIsReported) {
    testing_support::MemoryFiles files;
    // Room for the 44-byte header and 1000 bytes of data: the first block of 800 fits and the
    // second gets only 200 of its bytes in.
    files.write_budget = 44 + 1000;
    FileWriterWAVPCM writer(L"full.wav", false, files.opener());
    writer.on_data(pcm_of(Bytes(800, 1), 1, 16, 8000));
    EXPECT_TRUE(writer.is_ok());
    writer.on_data(pcm_of(Bytes(800, 2), 1, 16, 8000));
    EXPECT_FALSE(writer.is_ok());
    // The part of the second block that was written counts, 800 + 200, and the reader below finds
    // the same length. close() still returns false, because the recording is incomplete.
    EXPECT_EQ(writer.get_length(), 1000);
    EXPECT_FALSE(writer.close());
    FileReaderWAVPCM reader(std::make_unique<MemoryWAVStream>(files.bytes(L"full.wav")));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 1000);
}

// A disk full from the first write: the failure says why, and the new file, which holds nothing of the
// recording, is not left behind.
TEST(FileWriterWAVPCM, AFullDiskFromTheFirstWriteLeavesNoFile) {
    testing_support::TempDir dir;
    const std::string path = dir.file("none.wav");
    // Declared before the writer, so it is destroyed after it and the writer's own cleanup runs
    // first.
    testing_support::FileSizeLimit limit(0);
    FileWriterWAVPCM writer(wide(path), false);
    writer.on_data(pcm_of(Bytes(800, 1), 1, 16, 8000));
    EXPECT_FALSE(writer.is_ok());
    EXPECT_FALSE(writer.close());
    // Asked for after close(), so the cause of the first failed write must survive the closing and
    // the removal of the file.
    EXPECT_EQ(writer.write_error(), EFBIG);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Here the writer sits in the middle of a pull chain: draining it fetches blocks from the source,
// and each must reach both the caller and the data chunk unchanged.
TEST(FileWriterWAVPCM, WritesWhatItPullsThrough) {
    testing_support::MemoryFiles files;
    const Bytes data = testing_support::to_bytes(testing_support::test_signal(700, 1, 11025));
    testing_support::PCMSource source(data, 1, 16, 11025);
    FileWriterWAVPCM writer(L"pulled.wav", false, files.opener());
    connect<PCMData>(&source, &writer);
    EXPECT_EQ(testing_support::drain<PCMData>(writer, 256), data);
    EXPECT_TRUE(writer.close());
    connect<PCMData>(&source, nullptr);
    EXPECT_EQ(testing_support::find_chunk(files.bytes(L"pulled.wav"), "data"), data);
}

// --- MS ADPCM: the record chain's end, a recording's tail, sfinfo and sfconvert ----------------------

void record_adpcm(const std::string& path, const Bytes& pcm, int channels, int rate, bool append) {
    EncoderADPCM encoder;
    FileWriterWAVADPCM writer(wide(path), append);
    connect<ADPCMData>(&encoder, &writer);
    for (size_t at = 0; at < pcm.size(); at += 4000) {  // blocks of a recorder, not aligned to codec blocks
        const size_t n = std::min<size_t>(4000, pcm.size() - at);
        encoder.on_data(pcm_of(Bytes(pcm.begin() + at, pcm.begin() + at + n), channels, 16, rate));
    }
    // Hands the partly filled last block to the writer, so it must come before close(); otherwise
    // the tail of the recording would be missing from the file.
    encoder.finish();
    EXPECT_TRUE(writer.close());
    // The writer is destroyed before the encoder, so the encoder must not stay linked to it.
    connect<ADPCMData>(&encoder, nullptr);
}

TEST(FileWriterWAVADPCM, RecordingsKeepTheirLastBlockAndOtherProgramsReadThem) {
    TLX_REQUIRE_TOOL("sfconvert");
    TLX_REQUIRE_TOOL("sfinfo");
    testing_support::TempDir dir;
    for (auto [channels, rate, frames] : {std::tuple{1, 8000, 2600}, std::tuple{2, 44100, 5000}}) {
        const std::string path = dir.file("a" + std::to_string(rate) + ".wav");
        const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(frames, channels, rate, 21));
        record_adpcm(path, pcm, channels, rate, false);
        const auto g = msadpcm::encoder_geometry(rate, channels);
        // Rounds up, because a partly filled last block is written whole. At 8000 Hz mono a block
        // holds 500 samples, so 2600 frames give (2600 + 499) / 500 = 6 blocks.
        const int blocks = (frames + g.samples_per_block - 1) / g.samples_per_block;
        const Bytes file = testing_support::read_file(path);
        // The data begins at 90: 12 bytes of RIFF header, 8 + 50 of fmt, 8 + 4 of fact and 8 of
        // data chunk header.
        EXPECT_EQ(file.size(), 90u + blocks * g.block_align);
        const SfInfo info = sfinfo(path);
        EXPECT_EQ(info.format, "MS ADPCM compression");
        EXPECT_EQ(info.channels, channels);
        // The count includes the padding of the last block: the mono case reports 6 * 500 = 3000
        // frames for 2600 recorded.
        EXPECT_EQ(info.frames, blocks * g.samples_per_block);
        EXPECT_EQ(info.rate, double(rate));

        FileReaderWAVADPCM reader(wide(path));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_length(), blocks);
        DecoderADPCM decoder;
        connect<ADPCMData>(&reader, &decoder);
        const Bytes ours = testing_support::drain<PCMData>(decoder, 1000);
        connect<ADPCMData>(&reader, nullptr);
        ASSERT_TRUE(testing_support::sfconvert_to_pcm16(path, dir.file("d.wav")));
        // Our decoder and sfconvert must agree on every sample, padding included.
        EXPECT_EQ(testing_support::find_chunk(testing_support::read_file(dir.file("d.wav")), "data"), ours);
    }
}

TEST(FileWriterWAVADPCM, AppendingKeepsTheFileValid) {
    TLX_REQUIRE_TOOL("sfinfo");
    testing_support::TempDir dir;
    const std::string path = dir.file("a.wav");
    record_adpcm(path, testing_support::to_bytes(testing_support::test_signal(1200, 1, 8000)), 1, 8000,
                 false);
    record_adpcm(path, testing_support::to_bytes(testing_support::test_signal(700, 1, 8000, 4)), 1, 8000,
                 true);
    // 3 blocks, then 2 more: the old partial block now lies inside the data and counts whole.
    const SfInfo info = sfinfo(path);
    EXPECT_EQ(info.format, "MS ADPCM compression");
    // 1200 and 700 frames were recorded, yet 2500 are reported, since both sessions end in a
    // padded block.
    EXPECT_EQ(info.frames, 5 * 500);
    FileWriterWAVADPCM check(wide(path), true);
    EXPECT_EQ(check.get_length(), 5);
}

TEST(FileWriterWAVADPCM, RefusesBlocksItCannotDescribe) {
    testing_support::MemoryFiles files;
    FileWriterWAVADPCM writer(L"a.wav", false, files.opener());
    ADPCMData block;
    block.buffer = SharedBuffer::create_copy(256, Bytes(256, 0).data());
    // Three channels are refused. The file is created only when an acceptable block arrives, so
    // none may exist after this call.
    block.channels = 3;
    block.bits_per_sample = 4;
    block.sample_rate = 8000;
    block.block_align = 256;
    writer.on_data(block);
    EXPECT_FALSE(files.exists(L"a.wav"));
    block.channels = 2;
    block.block_align = 512;
    block.buffer = SharedBuffer::create_copy(512, Bytes(512, 0).data());
    writer.on_data(block);
    block.block_align = 1024;  // another geometry: skipped
    writer.on_data(block);
    // Only the 512-byte block counts; neither the refused block nor the one with the other
    // block_align adds to the length.
    EXPECT_EQ(writer.get_length(), 1);
    EXPECT_TRUE(writer.close());
    const Bytes file = files.bytes(L"a.wav");
    ASSERT_EQ(file.size(), 90u + 512);
    // Each channel spends 7 bytes on its block header, which also carries 2 samples. The other 512
    // - 14 = 498 bytes hold one 4-bit code for each of the two channels, so 498 + 2 = 500.
    EXPECT_EQ(le32_at(file, 78), 500u);  // fact: samples per block of one stereo 512-byte block
}

// --- GSM 06.10 ---------------------------------------------------------------------------------------

TEST(FileWriterWAVGSM, RecordingsDecodeInUntoastAsInOurReader) {
    TLX_REQUIRE_TOOL("untoast");
    testing_support::TempDir dir;
    const std::string path = dir.file("g.wav");
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(8000 + 100, 1, 8000, 17));
    {
        EncoderGSM encoder;
        FileWriterWAVGSM writer(wide(path), false);
        connect<GSMData>(&encoder, &writer);
        encoder.on_data(pcm_of(pcm, 1, 16, 8000));
        encoder.finish();
        // A block holds 320 samples: 8000 of the 8100 fill 25 blocks and the last 100 need a 26th,
        // which finish() pushes out.
        EXPECT_EQ(writer.get_length(), 26);
        EXPECT_TRUE(writer.close());
        connect<GSMData>(&encoder, nullptr);
    }
    const Bytes file = testing_support::read_file(path);
    ASSERT_EQ(file.size(), 60u + 26 * 65);
    // The fact chunk counts the padded last block whole, so it says 8320 samples and not 8100.
    EXPECT_EQ(le32_at(file, 48), 26u * 320);  // fact
    EXPECT_EQ(le32_at(file, 4), 60u + 26 * 65 - 8);
    // A 65-byte WAV block packs two GSM frames together, while untoast expects separate 33-byte
    // frames, so the data behind the 60-byte header is repacked first.
    const Bytes frames = testing_support::wav49_to_toast(Bytes(file.begin() + 60, file.end()));
    const auto untoast =
        testing_support::run_tool({"untoast", "-l", "-c"}, std::string(frames.begin(), frames.end()));
    ASSERT_EQ(untoast.exit_code, 0);
    FileReaderWAVGSM reader(wide(path));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 26);
    DecoderGSM decoder;
    connect<GSMData>(&reader, &decoder);
    EXPECT_EQ(testing_support::drain<PCMData>(decoder, 500),
              Bytes(untoast.output.begin(), untoast.output.end()));
    connect<GSMData>(&reader, nullptr);
}

TEST(FileWriterWAVGSM, AShortWriteCountsOnlyWholeBlocks) {
    testing_support::MemoryFiles files;
    // The header takes 60 bytes, which leaves 100 for a push of two 65-byte blocks: one fits and
    // 35 bytes of the second follow it.
    files.write_budget = 60 + 100;
    FileWriterWAVGSM writer(L"g.wav", false, files.opener());
    GSMData block;
    block.buffer = SharedBuffer::create_copy(130, Bytes(130, 0x11).data());
    writer.on_data(block);
    EXPECT_FALSE(writer.is_ok());
    EXPECT_EQ(writer.get_length(), 1);
    EXPECT_FALSE(writer.close());
    const Bytes file = files.bytes(L"g.wav");
    // The header states only the whole block, 65 bytes and 320 samples, so a reader does not take
    // the 35 stray bytes for sound.
    EXPECT_EQ(le32_at(file, 56), 65u);
    EXPECT_EQ(le32_at(file, 48), 320u);
}

TEST(FileWriterWAVGSM, AppendingToACrashedRecordingMendsIt) {
    testing_support::MemoryFiles files;
    {
        FileWriterWAVGSM writer(L"g.wav", false, files.opener());
        GSMData block;
        block.buffer = SharedBuffer::create_copy(650, Bytes(650, 0).data());
        writer.on_data(block);
        // The process dies here: the header still holds its zero sizes.
        auto crashed = files.bytes(L"g.wav");
        // The copy is taken while the writer is still open. Leaving the scope then completes g.wav
        // but does not touch crashed.wav.
        files.files[L"crashed.wav"] = std::make_shared<std::vector<uint8_t>>(crashed);
    }
    EXPECT_EQ(le32_at(files.bytes(L"crashed.wav"), 56), 0u);
    {
        FileReaderWAVGSM reader(std::make_unique<MemoryWAVStream>(files.bytes(L"crashed.wav")));
        ASSERT_TRUE(reader.is_open());
        // With a stated size of zero the length has to come from the bytes really present: 650 /
        // 65 = 10 blocks.
        EXPECT_EQ(reader.get_length(), 10);
    }
    FileWriterWAVGSM writer(L"crashed.wav", true, files.opener());
    ASSERT_TRUE(writer.is_ok());
    // The appending writer must find the same 10 blocks before it adds any, or the new block would
    // land on top of old data.
    EXPECT_EQ(writer.get_length(), 10);
    GSMData block;
    block.buffer = SharedBuffer::create_copy(65, Bytes(65, 0).data());
    writer.on_data(block);
    EXPECT_TRUE(writer.close());
    const Bytes file = files.bytes(L"crashed.wav");
    // Closing writes sizes for old and new data together, 715 bytes and 3520 samples, so the zero
    // sizes are gone.
    EXPECT_EQ(le32_at(file, 56), 11u * 65);
    EXPECT_EQ(le32_at(file, 48), 11u * 320);
}

}  // namespace
}  // namespace audio
