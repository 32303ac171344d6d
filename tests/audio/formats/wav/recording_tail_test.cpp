// The ends of WAV recordings: a recording killed between two refreshes of its header plays and appends
// from its real end, the last coded block plays only the file's sample count, and a frame cut by the
// end of a pushed block is completed by the next block.
#include <gtest/gtest.h>

#include <type_traits>

#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/formats/wav/file_reader_wav.h"
#include "audio/formats/wav/file_writer_wav_adpcm.h"
#include "audio/formats/wav/file_writer_wav_gsm.h"
#include "audio/formats/wav/file_writer_wav_pcm.h"
#include "audio/formats/wav/wav_file_output.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"
#include "tests/support/memory_files.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;
using testing_support::MemoryFiles;

uint32_t le32_at(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

void put32_at(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Pushes `units` units of the kind into a writer of `path` (appending or new) and returns the writer,
// still open: the test decides whether it closes or "dies".
template <class Writer, class Data>
std::unique_ptr<Writer> record(MemoryFiles& files, const std::wstring& path, bool append, const Data& unit,
                               int units) {
    auto writer = std::make_unique<Writer>(path, append, files.opener());
    for (int i = 0; i < units; ++i) {
        writer->on_data(unit);
    }
    return writer;
}

PCMData pcm_unit(int frames) {
    return PCMData(SharedBuffer::create_copy(frames * 2, Bytes(static_cast<size_t>(frames) * 2, 7).data()), 1,
                   16, 8000);
}

ADPCMData adpcm_unit(int blocks) {
    ADPCMData out;
    out.buffer = SharedBuffer::create_copy(blocks * 256, Bytes(static_cast<size_t>(blocks) * 256, 0).data());
    out.channels = 1;
    out.bits_per_sample = 4;
    out.sample_rate = 8000;
    out.block_align = 256;
    return out;
}

GSMData gsm_unit(int blocks) {
    GSMData out;
    out.buffer = SharedBuffer::create_copy(blocks * 65, Bytes(static_cast<size_t>(blocks) * 65, 0).data());
    return out;
}

// Records 1.5 MiB in pieces of less than a second (the header's sizes are refreshed after every second
// of data), "kills" the process by copying the bytes before the writer closes, between two refreshes,
// then reads the copy and appends to it. Nothing recorded may be lost, and the stated size, which
// other programs trust, is at most a second behind.
template <class Writer, class Reader, class Data>
void check_killed_recording(const Data& piece, int units_per_piece, int unit_bytes, uint32_t size_offset,
                            uint32_t bytes_per_second) {
    // The PCM reader counts bytes, the others blocks.
    const int reader_units_per_unit = std::is_same_v<Data, PCMData> ? unit_bytes : 1;
    MemoryFiles files;
    const int pieces = static_cast<int>((3u << 19) / (units_per_piece * unit_bytes)) + 1;
    const int units = pieces * units_per_piece;
    {
        auto writer = record<Writer>(files, L"rec.wav", false, piece, pieces);
        files.files[L"killed.wav"] = std::make_shared<std::vector<uint8_t>>(files.bytes(L"rec.wav"));
    }
    const Bytes killed = files.bytes(L"killed.wav");
    const uint32_t stated = le32_at(killed, size_offset);
    ASSERT_GT(stated, 0u);                                               // the refresh happened...
    ASSERT_LT(stated, uint32_t(units) * unit_bytes);                     // ...and the tail came after it...
    EXPECT_GE(stated + bytes_per_second, uint32_t(units) * unit_bytes);  // ...within a second
    {
        Reader reader(std::make_unique<MemoryWAVStream>(killed));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_length() / reader_units_per_unit, units);
    }
    {
        auto writer = record<Writer>(files, L"killed.wav", true, piece, 1);
        EXPECT_TRUE(writer->close());
    }
    Reader reader(std::make_unique<MemoryWAVStream>(files.bytes(L"killed.wav")));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length() / reader_units_per_unit, units + units_per_piece);
}

TEST(KilledRecording, PlaysAndAppendsFromItsRealEnd) {
    {
        SCOPED_TRACE("PCM");
        check_killed_recording<FileWriterWAVPCM, FileReaderWAVPCM>(pcm_unit(4000), 4000, 2, 40, 16000);
    }
    {
        SCOPED_TRACE("MS ADPCM");
        // 8000 Hz in 256-byte blocks of 500 samples: 4096 bytes a second.
        check_killed_recording<FileWriterWAVADPCM, FileReaderWAVADPCM>(adpcm_unit(3), 3, 256, 86, 4096);
    }
    {
        SCOPED_TRACE("GSM");
        check_killed_recording<FileWriterWAVGSM, FileReaderWAVGSM>(gsm_unit(10), 10, 65, 56, 1625);
    }
}

TEST(KilledRecording, ChunksBehindTheDataKeepTheStatedSize) {
    MemoryFiles files;
    EXPECT_TRUE(record<FileWriterWAVPCM>(files, L"a.wav", false, pcm_unit(1000), 3)->close());
    Bytes file = files.bytes(L"a.wav");
    const Bytes list = {'L', 'I', 'S', 'T', 12, 0, 0, 0, 'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 0, 0, 0, 0};
    file.insert(file.end(), list.begin(), list.end());
    put32_at(file, 4, static_cast<uint32_t>(file.size() - 8));
    FileReaderWAVPCM reader(std::make_unique<MemoryWAVStream>(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 6000);
    // A single stray byte past the data is no frame either.
    Bytes odd = files.bytes(L"a.wav");
    odd.push_back(0x55);
    FileReaderWAVPCM odd_reader(std::make_unique<MemoryWAVStream>(odd));
    EXPECT_EQ(odd_reader.get_length(), 6000);
}

// --- The last block plays the file's sample count ---------------------------------------------------

template <class Reader, class Decoder, class Data>
void check_sample_count(const Bytes& file, int frames, int rate) {
    Reader reader(std::make_unique<MemoryWAVStream>(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_DOUBLE_EQ(reader.get_length_seconds(), double(frames) / rate);
    Decoder decoder;
    connect<Data>(&reader, &decoder);
    EXPECT_EQ(testing_support::drain<PCMData>(decoder, 700).size(), size_t(frames) * 2);
    connect<Data>(&reader, nullptr);
}

TEST(LastBlock, MSADPCMPlaysTheFactCountOfSfconvertsFile) {
    TLX_REQUIRE_TOOL("sfconvert");
    testing_support::TempDir dir;
    const int frames = 8100;
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(frames, 1, 8000));
    testing_support::write_file(
        dir.file("pcm.wav"),
        testing_support::riff_file({{"fmt ", testing_support::pcm_fmt(1, 1, 8000, 16)}, {"data", pcm}}));
    ASSERT_EQ(testing_support::run_tool({"sfconvert", dir.file("pcm.wav"), dir.file("adpcm.wav"), "format",
                                         "wave", "compression", "msadpcm"})
                  .exit_code,
              0);
    const Bytes file = testing_support::read_file(dir.file("adpcm.wav"));
    check_sample_count<FileReaderWAVADPCM, DecoderADPCM, ADPCMData>(file, frames, 8000);
}

TEST(LastBlock, GSMPlaysTheFactCount) {
    MemoryFiles files;
    EXPECT_TRUE(record<FileWriterWAVGSM>(files, L"g.wav", false, gsm_unit(26), 1)->close());
    Bytes file = files.bytes(L"g.wav");
    // As another program writes it: 8100 samples, the last block partly filled.
    put32_at(file, 48, 8100);
    check_sample_count<FileReaderWAVGSM, DecoderGSM, GSMData>(file, 8100, 8000);
}

// --- A frame cut by the end of a block ----------------------------------------------------------------

TEST(PartFrame, IsCompletedByTheNextBlock) {
    MemoryFiles files;
    Bytes pushed;
    {
        FileWriterWAVPCM writer(L"s.wav", false, files.opener());
        // 16-bit stereo: 4 bytes a frame, pushed in pieces of every length but a multiple of 4.
        for (const int length : {1001, 3, 1, 1, 998, 5, 2, 1, 7}) {
            Bytes piece(static_cast<size_t>(length));
            for (size_t i = 0; i < piece.size(); ++i) {
                piece[i] = static_cast<uint8_t>(pushed.size() + i);
            }
            pushed.insert(pushed.end(), piece.begin(), piece.end());
            writer.on_data(PCMData(SharedBuffer::create_copy(length, piece.data()), 2, 16, 22050));
        }
        EXPECT_TRUE(writer.close());
    }
    pushed.resize(pushed.size() / 4 * 4);  // the part frame left at the end is no sample
    EXPECT_EQ(testing_support::find_chunk(files.bytes(L"s.wav"), "data"), pushed);
}

}  // namespace
}  // namespace audio
