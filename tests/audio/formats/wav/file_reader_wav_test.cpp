/*
 * Runs the WAV readers for PCM, MS ADPCM and GSM on files built in memory and on files written by
 * outside tools. A reader parses the header when it is constructed. After that, blocks are either
 * pulled with get_data or pushed into a consumer joined by connect, and compressed blocks go
 * through a decoder before they are compared. Positions and lengths are in the reader's own unit:
 * bytes for PCM, whole blocks for ADPCM and GSM. The consumers are declared after the reader and
 * so are destroyed first, which is why the tests unlink them with a null connect at the end.
 */
#include "audio/formats/wav/file_reader_wav.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <filesystem>
#include <thread>

#include "audio/codecs/gsm/decoder_gsm.h"
#include "audio/codecs/msadpcm/decoder_adpcm.h"
#include "audio/formats/wav/memory_wav_stream.h"
#include "audio/pipeline/connect.h"
#include "tests/support/audio_taps.h"
#include "tests/support/gsm_frames.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;

std::wstring wide(const std::string& s) {
    return std::filesystem::path(s).wstring();
}

Bytes pcm_file(int channels, int bits, int rate, const Bytes& data) {
    return testing_support::riff_file(
        {{"fmt ", testing_support::pcm_fmt(1, channels, rate, bits)}, {"data", data}});
}

// Puts the bytes behind the stream interface, so that a reader can take ownership of them without
// a file on disk.
std::unique_ptr<WAVStream> memory(const Bytes& bytes) {
    return std::make_unique<MemoryWAVStream>(bytes);
}

TEST(FileReaderWAVPCM, ReadsInPiecesOfTheAskedFrames) {
    FileReaderWAVPCM reader(memory(pcm_file(2, 16, 44100, Bytes(1000, 5))));
    ASSERT_TRUE(reader.is_open());
    // In bytes: 1000 bytes are 250 frames of 4 bytes. Pulls of 100 frames therefore give 400, 400
    // and 200 bytes, then nothing.
    EXPECT_EQ(reader.get_length(), 1000);
    // Bits per second: 44100 frames * 4 bytes * 8 = 1411200.
    EXPECT_EQ(reader.get_bitrate(), 44100 * 4 * 8);
    EXPECT_EQ(reader.get_data(100).buffer.length(), 400);
    EXPECT_EQ(reader.get_data(100).buffer.length(), 400);
    EXPECT_FALSE(reader.is_finished());
    const PCMData last = reader.get_data(100);
    EXPECT_EQ(last.buffer.length(), 200);
    EXPECT_EQ(last.channels, 2);
    EXPECT_EQ(last.bits_per_sample, 16);
    EXPECT_EQ(last.sample_rate, 44100);
    EXPECT_EQ(reader.get_data(100).buffer.length(), 0);
    EXPECT_TRUE(reader.is_finished());
}

TEST(FileReaderWAVPCM, SeeksInWholeFramesWithinTheData) {
    FileReaderWAVPCM reader(memory(pcm_file(2, 16, 44100, Bytes(400000, 0))));
    reader.seek_seconds(1.5);
    // 1.5 s * 44100 frames * 4 bytes = 264600.
    EXPECT_EQ(reader.get_position(), 264600);
    EXPECT_DOUBLE_EQ(reader.get_position_seconds(), 1.5);
    reader.seek_seconds(-1.0);
    EXPECT_EQ(reader.get_position(), 0);
    // 1003 is inside a frame and goes down to 1000, the start of that 4-byte frame. A position
    // between frames would swap channels or sample bytes in what follows. Positions outside the
    // data are brought back to its ends.
    reader.set_position(1003);
    EXPECT_EQ(reader.get_position(), 1000);
    reader.set_position(10000000);
    EXPECT_EQ(reader.get_position(), 400000);
    EXPECT_TRUE(reader.is_finished());
    EXPECT_EQ(reader.seconds_to_units(1e12), INT_MAX);  // no overflow for absurd times
}

TEST(FileReaderWAVPCM, PushesWholeFramesToTheLinkedConsumer) {
    FileReaderWAVPCM reader(memory(
        pcm_file(2, 16, 8000, testing_support::to_bytes(testing_support::test_signal(12000, 2, 8000)))));
    testing_support::Collector<PCMData> out;
    connect<PCMData>(&reader, &out);
    EXPECT_TRUE(reader.push_units(3));  // less than one frame: nothing to do
    EXPECT_TRUE(out.blocks.empty());
    // One second is 8000 frames or 32000 bytes, delivered in blocks of at most 5000 frames.
    EXPECT_TRUE(reader.push_seconds(1.0));
    ASSERT_EQ(out.blocks.size(), 2u);  // 5000 + 3000 frames
    EXPECT_EQ(out.bytes.size(), 32000u);
    // False means that the request was not met in full, not that nothing was sent: the last 4000
    // frames (16000 bytes) still arrive and bring the total to 48000.
    EXPECT_FALSE(reader.push_seconds(1.0));  // only 4000 frames left
    EXPECT_EQ(out.bytes.size(), 48000u);
    connect<PCMData>(&reader, nullptr);
}

TEST(FileReaderWAVPCM, ACrashedRecordingPlaysToItsEnd) {
    // Bytes 4 to 7 hold the RIFF size and 40 to 43 the data size. With both at zero the reader has
    // to take the length from what is really in the stream, here 6000 bytes after the header.
    Bytes file = pcm_file(1, 16, 8000, Bytes(6000, 9));
    for (int i : {4, 5, 6, 7, 40, 41, 42, 43}) {
        file[i] = 0;  // the sizes a writer puts into a new file
    }
    FileReaderWAVPCM reader(memory(file));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 6000);
    EXPECT_EQ(testing_support::drain<PCMData>(reader, 700), Bytes(6000, 9));
}

TEST(FileReaderWAVPCM, ThingsThatAreNotPCMDoNotOpen) {
    FileReaderWAVPCM missing(L"/nonexistent/none.wav");
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(missing.is_finished());
    EXPECT_FALSE(missing.push_units(100));
    EXPECT_EQ(missing.units_to_seconds(1000), 0.0);
    EXPECT_EQ(missing.get_data(10).buffer.length(), 0);
    // The last argument makes the block align 0. The reader must refuse such a header, and the
    // conversions below must still answer without dividing by it.
    FileReaderWAVPCM zero_align(memory(testing_support::riff_file(
        {{"fmt ", testing_support::pcm_fmt(1, 2, 8000, 16, 0)}, {"data", Bytes(100, 0)}})));
    EXPECT_FALSE(zero_align.is_open());
    EXPECT_EQ(zero_align.units_to_seconds(1000), 0.0);
    EXPECT_FALSE(zero_align.push_units(1000));
}

// The player thread pulls while the UI thread seeks and asks for the position: every block that comes
// out is whole frames of the file at some position, and nothing races (run under TSan too).
TEST(FileReaderWAVPCM, PullsAndSeeksFromTwoThreadsInterleaveWhole) {
    // Each of the 10000 frames stores its own number in its three low bytes. Neighbouring frames
    // thus differ by exactly one, and a block put together from two positions shows up as a jump.
    Bytes data(40000);
    for (size_t i = 0; i < data.size(); i += 4) {
        const uint32_t frame = static_cast<uint32_t>(i / 4);
        data[i] = uint8_t(frame);
        data[i + 1] = uint8_t(frame >> 8);
        data[i + 2] = uint8_t(frame >> 16);
        data[i + 3] = 0;
    }
    FileReaderWAVPCM reader(memory(pcm_file(2, 16, 8000, data)));
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        for (int i = 0; !stop; ++i) {
            // 4004 is a multiple of the 4-byte frame, so these seeks land on frame starts.
            reader.set_position((i * 4004) % 40000);
            EXPECT_EQ(reader.get_position() % 4, 0);
            EXPECT_LE(reader.get_position(), 40000);
        }
    });
    // The pulls may reach the end of the data before the next seek goes back. An empty block
    // passes the checks: its length is a multiple of 4 and the loop over its frames does not run.
    for (int pulls = 0; pulls < 3000; ++pulls) {
        const PCMData block = reader.get_data(37);
        ASSERT_EQ(block.buffer.length() % 4, 0);
        const uint8_t* p = block.buffer.data();
        // Starts at the second frame, as each one is compared with the frame before it. The first
        // may have any number, because a seek may have come just before the pull.
        for (int f = 1; f < block.buffer.length() / 4; ++f) {
            const uint32_t a = p[4 * f - 4] | (p[4 * f - 3] << 8) | (p[4 * f - 2] << 16);
            const uint32_t b = p[4 * f] | (p[4 * f + 1] << 8) | (p[4 * f + 2] << 16);
            ASSERT_EQ(b, a + 1) << "a block mixes two positions";
        }
    }
    stop = true;
    ui.join();
}

struct PythonCase {
    int channels;
    // Bytes per sample, as python's wave module counts it, not bits.
    int width;
    int rate;
};

// Files from python's wave module open by path and give back exactly the samples python wrote.
TEST(FileReaderWAVPCM, ReadsWhatPythonWrites) {
    TLX_REQUIRE_TOOL("python3");
    testing_support::TempDir dir;
    // The rates all differ, which also keeps the file names apart.
    const PythonCase cases[] = {{1, 1, 8000}, {2, 1, 22050}, {1, 2, 11025}, {2, 2, 44100}, {2, 2, 48000}};
    for (const auto& c : cases) {
        Bytes data;
        if (c.width == 1) {
            for (int i = 0; i < 3001 * c.channels; ++i) {
                // 8-bit WAV samples are unsigned around 128, so the sine stays between 28 and 228.
                // With one channel the 3001 frames make a data chunk of odd length, which must
                // come back without an extra byte.
                data.push_back(static_cast<uint8_t>(128 + 100 * std::sin(i * 0.01)));
            }
        } else {
            data = testing_support::to_bytes(testing_support::test_signal(3001, c.channels, c.rate));
        }
        const std::string path = dir.file("p" + std::to_string(c.rate) + ".wav");
        ASSERT_TRUE(testing_support::python_write_wav(path, c.channels, c.width, c.rate, data));
        FileReaderWAVPCM reader(wide(path));
        ASSERT_TRUE(reader.is_open()) << c.rate;
        EXPECT_EQ(reader.get_channels(), c.channels);
        EXPECT_EQ(reader.get_bits_per_sample(), 8 * c.width);
        EXPECT_EQ(reader.get_sample_rate(), c.rate);
        EXPECT_NEAR(reader.get_length_seconds(), 3001.0 / c.rate, 1e-9);
        EXPECT_EQ(testing_support::drain<PCMData>(reader, 1000), data) << c.rate;
    }
}

// --- MS ADPCM ------------------------------------------------------------------------------------------

TEST(FileReaderWAVADPCM, PlaysSfconvertFilesToTheLastSampleAsSfconvertDoes) {
    TLX_REQUIRE_TOOL("sfconvert");
    testing_support::TempDir dir;
    for (auto [channels, rate, frames] : {std::tuple{1, 8000, 2777}, std::tuple{2, 44100, 5200}}) {
        const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(frames, channels, rate, 11));
        // in.wav is encoded to a.wav, and sfconvert's own decoding of that goes to d.wav. Both
        // decoders therefore start from the same ADPCM bytes, and the results can be compared
        // exactly.
        ASSERT_TRUE(testing_support::python_write_wav(dir.file("in.wav"), channels, 2, rate, pcm));
        ASSERT_TRUE(testing_support::sfconvert_to_adpcm(dir.file("in.wav"), dir.file("a.wav")));
        ASSERT_TRUE(testing_support::sfconvert_to_pcm16(dir.file("a.wav"), dir.file("d.wav")));
        const Bytes theirs =
            testing_support::find_chunk(testing_support::read_file(dir.file("d.wav")), "data");

        FileReaderWAVADPCM reader(wide(dir.file("a.wav")));
        ASSERT_TRUE(reader.is_open());
        EXPECT_EQ(reader.get_channels(), channels);
        EXPECT_EQ(reader.get_bits_per_sample(), 16);
        const int spb = static_cast<const WAVInfoADPCM&>(reader.get_header()).samples_per_block;
        // Rounds up: at 500 samples a block, for instance, 2777 frames would need (2777 + 499) /
        // 500 = 6 blocks.
        EXPECT_EQ(reader.get_length(), (frames + spb - 1) / spb) << "the partial last block counts";
        DecoderADPCM decoder;
        connect<ADPCMData>(&reader, &decoder);
        Bytes ours = testing_support::drain<PCMData>(decoder, 4096);
        // Our output may run on to the end of the last block, while sfconvert stops at the true
        // frame count. It must not be shorter, and what goes beyond is cut off before comparing.
        ASSERT_GE(ours.size(), theirs.size());
        ours.resize(theirs.size());
        EXPECT_EQ(ours, theirs) << channels << " channels";
        EXPECT_EQ(theirs.size(), static_cast<size_t>(frames) * channels * 2);
        EXPECT_TRUE(reader.is_finished());
        connect<ADPCMData>(&reader, nullptr);
    }
}

// A stream that returns only part of one read, as a failing disk or a file cut under us would.
class ShortOnce : public MemoryWAVStream {
  public:
    // `read_number` counts from 1, since the counter is raised before it is compared. `cut`
    // replaces the requested size without a check against it, so it must not be larger than what
    // the reader asks for in that read.
    ShortOnce(Bytes bytes, int read_number, int cut)
        : MemoryWAVStream(std::move(bytes)), m_at(read_number), m_cut(cut) {}
    int read(void* buffer, int n) override {
        // The shorter size goes to the base class too, so the stream really stands at the cut and
        // not where a full read would have left it.
        return MemoryWAVStream::read(buffer, ++m_reads == m_at ? m_cut : n);
    }

  private:
    int m_reads = 0;
    int m_at;
    int m_cut;
};

Bytes adpcm_file(int blocks, uint32_t fact) {
    Bytes fmt = testing_support::pcm_fmt(2, 1, 8000, 4, 256);
    // The MS ADPCM extension: 32 further bytes, 500 samples per block, 7 coefficient pairs. A mono
    // block of 256 bytes has a 7-byte header with two samples in it, and 249 bytes of two samples
    // each: 2 + 498 = 500.
    for (uint32_t v : {32u, 500u, 7u}) {
        fmt.push_back(uint8_t(v));
        fmt.push_back(uint8_t(v >> 8));
    }
    // Room for the 7 pairs of 16-bit coefficients, 28 bytes, which with the two counts before them
    // make up the 32. Zeros will do, as the tests using this file never decode it.
    fmt.resize(fmt.size() + 28, 0);
    Bytes data(static_cast<size_t>(blocks) * 256);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i / 256);  // each block's bytes name the block
    }
    // Only the low 16 bits of `fact` are written, so the count has to stay below 65536.
    return testing_support::riff_file(
        {{"fmt ", fmt}, {"fact", {uint8_t(fact), uint8_t(fact >> 8), 0, 0}}, {"data", data}});
}

TEST(FileReaderWAVADPCM, AShortReadResumesAtTheNextWholeBlock) {
    // Reads of the header come first; count them by opening once.
    int header_reads = 0;
    {
        struct Counting : MemoryWAVStream {
            using MemoryWAVStream::MemoryWAVStream;
            int* count;
            int read(void* b, int n) override {
                ++*count;
                return MemoryWAVStream::read(b, n);
            }
        };
        auto s = std::make_unique<Counting>(adpcm_file(10, 5000));
        // Must be set before the reader gets the stream: the constructor already reads the header,
        // and `count` has no initial value.
        s->count = &header_reads;
        FileReaderWAVADPCM probe(std::move(s));
        ASSERT_TRUE(probe.is_open());
    }
    // The read after the header's is the first one for data. It is asked for 5 blocks (1280 bytes)
    // and returns 612, which is two whole blocks and 100 bytes of the third.
    FileReaderWAVADPCM reader(
        std::make_unique<ShortOnce>(adpcm_file(10, 5000), header_reads + 1, 256 * 2 + 100));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 10);
    const ADPCMData first = reader.get_data(5);
    EXPECT_EQ(first.buffer.length(), 512);
    // Only the two whole blocks are handed out and counted. The next read has to go back to byte
    // 512 of the data. If it went on from 612, every later block would be out of step.
    EXPECT_EQ(reader.get_position(), 2);
    const ADPCMData next = reader.get_data(1);
    ASSERT_EQ(next.buffer.length(), 256);
    // The value 2 shows that this is the start of the third block, since the blocks are filled
    // with their own index.
    EXPECT_EQ(next.buffer.data()[0], 2);
    EXPECT_EQ(next.block_align, 256);
    EXPECT_EQ(next.bits_per_sample, 4);
}

TEST(FileReaderWAVADPCM, UnitsAreBlocks) {
    // 10250 samples fill 20 blocks and half of another, and that last one counts as a whole unit.
    FileReaderWAVADPCM reader(memory(adpcm_file(21, 10250)));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 21);
    EXPECT_EQ(reader.seconds_to_units(1.0), 16);  // 8000 / 500
    EXPECT_DOUBLE_EQ(reader.units_to_seconds(16), 1.0);
    reader.set_position(20);
    // Five blocks are asked for from position 20 of 21, so one comes.
    EXPECT_EQ(reader.get_data(5).buffer.length(), 256);
    EXPECT_TRUE(reader.is_finished());
    // A negative position goes to the start, which also rewinds the reader for the pushes below.
    reader.set_position(-4);
    EXPECT_EQ(reader.get_position(), 0);
    testing_support::Collector<ADPCMData> out;
    connect<ADPCMData>(&reader, &out);
    EXPECT_TRUE(reader.push_units(12));
    EXPECT_EQ(out.blocks.size(), 3u);  // 5 + 5 + 2
    // Nine blocks are left of the 21. They are still delivered, as the total below shows, but the
    // request for 12 was not met.
    EXPECT_FALSE(reader.push_units(12));
    EXPECT_EQ(out.bytes.size(), 21u * 256);
    connect<ADPCMData>(&reader, nullptr);
}

// --- GSM 06.10 -----------------------------------------------------------------------------------------

Bytes gsm_file(const Bytes& blocks, uint32_t fact) {
    WAVInfoGSM h;
    h.format_tag = kWAVFormatGSM;
    h.channels = 1;
    h.sample_rate = 8000;
    // A block of 65 bytes holds 320 samples, so 8000 Hz needs 25 blocks a second: 25 * 65 = 1625
    // bytes.
    h.block_align = 65;
    h.avg_bytes_per_second = 1625;
    h.samples_per_block = 320;
    h.fmt_size = 20;
    h.fact_count = fact;
    h.data_size = static_cast<uint32_t>(blocks.size());
    // The header takes 60 bytes: 12 for RIFF and WAVE, 8 + 20 for fmt, 12 for fact and 8 for the
    // data chunk's head. The RIFF size leaves out its own first 8 bytes.
    h.riff_size = 60 + h.data_size - 8;
    Bytes file = h.serialize();
    file.insert(file.end(), blocks.begin(), blocks.end());
    return file;
}

// A WAV49 file built from toast's frames plays exactly as untoast decodes them.
TEST(FileReaderWAVGSM, PlaysToastOutputAsUntoastDoes) {
    TLX_REQUIRE_TOOL("toast");
    TLX_REQUIRE_TOOL("untoast");
    testing_support::TempDir dir;
    // 50 GSM frames of 160 samples. A WAV49 block packs two of them, hence the 25 blocks expected
    // below.
    const Bytes pcm = testing_support::to_bytes(testing_support::test_signal(160 * 50, 1, 8000, 13));
    const auto toast = testing_support::run_tool({"toast", "-l", "-c"}, std::string(pcm.begin(), pcm.end()));
    ASSERT_EQ(toast.exit_code, 0);
    const auto untoast = testing_support::run_tool({"untoast", "-l", "-c"}, toast.output);
    ASSERT_EQ(untoast.exit_code, 0);
    const Bytes blocks = testing_support::toast_to_wav49(Bytes(toast.output.begin(), toast.output.end()));
    testing_support::write_file(dir.file("g.wav"), gsm_file(blocks, 160 * 50));
    FileReaderWAVGSM reader(wide(dir.file("g.wav")));
    ASSERT_TRUE(reader.is_open());
    EXPECT_EQ(reader.get_length(), 25);
    EXPECT_EQ(reader.get_bitrate(), 13000);
    DecoderGSM decoder;
    connect<GSMData>(&reader, &decoder);
    // Compared without tolerance: GSM 06.10 decoding is defined to the bit, so any difference is
    // an error in the unpacking or in the decoder.
    EXPECT_EQ(testing_support::drain<PCMData>(decoder, 1000),
              Bytes(untoast.output.begin(), untoast.output.end()));
    connect<GSMData>(&reader, nullptr);
}

}  // namespace
}  // namespace audio
