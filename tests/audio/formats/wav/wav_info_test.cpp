/*
 * Checks the reading and writing of PCM, ADPCM and GSM WAV headers against files put together byte
 * by byte. Small builders make little-endian fields and "fmt " bodies, riff_file() wraps them in
 * chunks, and read_bytes() passes the result to an info object through a memory stream. The
 * reading tests cover accepted layouts, sizes that disagree with the file and headers that must be
 * refused; the writing tests compare serialized headers and patch the sizes of a finished file.
 * Two tests use python3 as an independent reader or writer.
 */
#include "audio/formats/wav/wav_info.h"

#include <gtest/gtest.h>

#include "audio/formats/wav/memory_wav_stream.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_files.h"

namespace audio {
namespace {

using testing_support::Bytes;
using testing_support::Chunk;
using testing_support::pcm_fmt;
using testing_support::riff_file;

// Lowest byte first, as RIFF stores numbers: 88200 is 0x00015888 and becomes 88 58 01 00.
Bytes le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
// Keeps the low 16 bits, so negative coefficients work once cast: -232 is 0xFF18 and becomes 18
// FF.
Bytes le16(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8)};
}
// Takes Bytes as parts, so a braced list of characters such as a chunk name can stand next to the
// results of le16() and le32().
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// An ADPCM "fmt " body: the common fields, extra size, samples per block, the pairs.
Bytes adpcm_fmt(int channels, int rate, int block_align, int spb, int pairs = 7) {
    Bytes out = pcm_fmt(2, channels, rate, 4, block_align);
    // The extra size counts what follows it: 2 bytes of samples per block, 2 for the number of
    // pairs and 4 for each pair, which is 4 * (pairs + 1). Seven pairs give 32, and a body of 16 +
    // 2 + 32 = 50 bytes.
    out = cat({out, le16(uint32_t(pairs + 1) * 4), le16(uint32_t(spb)), le16(uint32_t(pairs))});
    for (int i = 0; i < pairs; ++i) {
        out = cat({out, le16(256), le16(0)});
    }
    return out;
}

// The extra part is only the 2 bytes of samples per block, which makes the body 16 + 2 + 2 = 20
// bytes long.
Bytes gsm_fmt(int rate, int block_align, int spb) {
    Bytes out = pcm_fmt(49, 1, rate, 0, block_align);
    return cat({out, le16(2), le16(uint32_t(spb))});
}

// Besides parsing, this holds every successful read to one rule: the stream is left at the first
// data byte, so that playing can start without a seek. Nothing is asked of the position after a
// refusal.
template <class Info>
bool read_bytes(Info& info, const Bytes& bytes) {
    MemoryWAVStream stream(bytes);
    const bool ok = info.read(stream);
    if (ok) {
        EXPECT_EQ(stream.position(), info.data_offset);
    }
    return ok;
}

TEST(WAVInfoRead, PCMFileWithListChunkAndEighteenByteFormat) {
    // The 16 common bytes followed by an extra size of 0, a longer form of the PCM format that
    // must be accepted as well.
    const Bytes fmt18 = cat({pcm_fmt(1, 2, 44100, 16), le16(0)});
    // The LIST body has an odd length and is followed by a pad byte. A reader that forgot the pad
    // would look for the data chunk one byte too early.
    const Bytes file = riff_file({{"fmt ", fmt18}, {"LIST", Bytes(13, 'x')}, {"data", Bytes(1000, 1)}});
    WAVInfoPCM info;
    ASSERT_TRUE(read_bytes(info, file));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bits_per_sample, 16);
    EXPECT_EQ(info.sample_rate, 44100);
    EXPECT_EQ(info.block_align, 4);
    EXPECT_EQ(info.avg_bytes_per_second, 176400u);
    EXPECT_EQ(info.fmt_size, 18u);
    EXPECT_EQ(info.data_size, 1000u);
    // 12 + 8 + 18 + 8 + 13 + pad + 8
    EXPECT_EQ(info.data_offset, 68u);
}

TEST(WAVInfoRead, ChunksBeforeTheFormatAreSkipped) {
    const Bytes file =
        riff_file({{"JUNK", Bytes(28, 0)}, {"fmt ", pcm_fmt(1, 1, 8000, 8)}, {"data", Bytes(9, 128)}});
    WAVInfoPCM info;
    ASSERT_TRUE(read_bytes(info, file));
    EXPECT_EQ(info.data_size, 9u);
    // RIFF header 12, JUNK 8 + 28, format 8 + 16, data chunk header 8: the data starts at 80.
    EXPECT_EQ(info.data_offset, 12u + 36 + 24 + 8);
}

// `declared` is the size in the data chunk's header, `present` the number of bytes that really
// follow, and `expected` the size the reader should settle on.
struct SizeCase {
    const char* name;
    uint32_t declared;
    size_t present;
    uint32_t expected;
};

// A recording cut short keeps the zero sizes it was created with; a size past the end is taken as far as
// the file goes; only whole frames count.
TEST(WAVInfoRead, DataSizeFallsBackToTheFileLength) {
    // In "past end" the declared 5000 is cut to the 4001 bytes present and then to 4000, a
    // multiple of the 4 byte frame. In "odd size" 999 bytes hold 249 whole frames, which are 996
    // bytes.
    const SizeCase cases[] = {
        {"zero", 0, 4000, 4000},        {"too large", 0xFFFFFFF0u, 4000, 4000},
        {"past end", 5000, 4001, 4000}, {"odd size", 999, 999, 996},
        {"exact", 4000, 4000, 4000},    {"nothing", 0, 0, 0},
    };
    for (const auto& c : cases) {
        Bytes file = riff_file({{"fmt ", pcm_fmt(1, 2, 22050, 16)}});
        // The data chunk is added by hand so that its declared size can differ from the number of
        // bytes behind it.
        file = cat({file, {'d', 'a', 't', 'a'}, le32(c.declared), Bytes(c.present, 7)});
        WAVInfoPCM info;
        ASSERT_TRUE(read_bytes(info, file)) << c.name;
        EXPECT_EQ(info.data_size, c.expected) << c.name;
    }
}

struct RejectCase {
    const char* name;
    Bytes file;
};

TEST(WAVInfoRead, RefusesWhatItCannotPlay) {
    const Bytes data = Bytes(512, 0);
    // Puts a plain 512 byte data chunk behind the given format, so for these cases the format body
    // is what decides.
    auto pcm = [&](Bytes fmt) { return riff_file({{"fmt ", fmt}, {"data", data}}); };
    Bytes not_riff = pcm(pcm_fmt(1, 1, 8000, 16));
    // Offset 0 is the first letter of "RIFF"; offset 8, changed below, is the first letter of
    // "WAVE".
    not_riff[0] = 'X';
    Bytes not_wave = pcm(pcm_fmt(1, 1, 8000, 16));
    not_wave[8] = 'X';
    // "block align wrong" gives 3 where 2 channels of 16 bits need 4. The last case has a chunk of
    // 0xFFFFFFFF bytes: added to the position in 32 bits it would wrap to one byte before it, so
    // the walk over the chunks must stop there rather than step backwards.
    const RejectCase cases[] = {
        {"not RIFF", not_riff},
        {"not WAVE", not_wave},
        {"no data chunk", riff_file({{"fmt ", pcm_fmt(1, 1, 8000, 16)}})},
        {"no fmt chunk", riff_file({{"data", data}})},
        {"data before fmt", riff_file({{"data", data}, {"fmt ", pcm_fmt(1, 1, 8000, 16)}})},
        {"short fmt", pcm(Bytes(14, 1))},
        {"block align 0", pcm(pcm_fmt(1, 2, 8000, 16, 0))},
        {"block align wrong", pcm(pcm_fmt(1, 2, 8000, 16, 3))},
        {"no channels", pcm(pcm_fmt(1, 0, 8000, 16))},
        {"three channels", pcm(pcm_fmt(1, 3, 8000, 16))},
        {"24 bits", pcm(pcm_fmt(1, 1, 8000, 24))},
        {"rate 0", pcm(pcm_fmt(1, 1, 0, 16))},
        {"format tag 3", pcm(pcm_fmt(3, 1, 8000, 32))},
        {"ADPCM as PCM", pcm(adpcm_fmt(1, 8000, 256, 500))},
        {"truncated header", Bytes(not_riff.begin(), not_riff.begin() + 30)},
        {"empty", Bytes()},
        {"chunk size past the end", cat({riff_file({{"fmt ", pcm_fmt(1, 1, 8000, 16)}}),
                                         {'L', 'I', 'S', 'T'},
                                         le32(0xFFFFFFFFu),
                                         Bytes(16, 0)})},
    };
    for (const auto& c : cases) {
        WAVInfoPCM info;
        EXPECT_FALSE(read_bytes(info, c.file)) << c.name;
    }
}

TEST(WAVInfoRead, ADPCMParametersMustAgreeWithTheBlockSize) {
    // The fact chunk can be left out, since a file without one has to be refused even when its
    // format is right. The 512 data bytes are two blocks of 256.
    auto adpcm = [](Bytes fmt, bool fact = true) {
        std::vector<Chunk> chunks = {{"fmt ", fmt}};
        if (fact) {
            chunks.push_back({"fact", le32(1000)});
        }
        chunks.push_back({"data", Bytes(512, 0)});
        return riff_file(chunks);
    };
    WAVInfoADPCM ok;
    // A mono block has 7 header bytes that already carry 2 samples, and each further byte holds 2
    // more: (256 - 7) * 2 + 2 = 500.
    ASSERT_TRUE(read_bytes(ok, adpcm(adpcm_fmt(1, 8000, 256, 500))));
    EXPECT_EQ(ok.samples_per_block, 500);
    EXPECT_EQ(ok.coefficient_pairs(), 7);
    EXPECT_EQ(ok.fact_count, 1000u);
    // Points at the count itself, behind the fact chunk's own 8 byte header: 12 + 8 + 50 + 8 = 78.
    EXPECT_EQ(ok.fact_offset, 12u + 8 + 50 + 8);
    // Several cases are consistent in themselves, so that another rule must catch them: 1012
    // samples would suit a block of 512, 14 bytes in stereo are two bare headers with 2 samples,
    // 16384 bytes do give 32756 samples, and 768 bytes for three channels give 500.
    const RejectCase cases[] = {
        {"six pairs", adpcm(adpcm_fmt(1, 8000, 256, 500, 6))},
        {"samples per block 0", adpcm(adpcm_fmt(1, 8000, 256, 0))},
        {"samples per block wrong", adpcm(adpcm_fmt(1, 8000, 256, 1012))},
        {"block align 0", adpcm(adpcm_fmt(1, 8000, 0, 2))},
        {"block align of a bare header", adpcm(adpcm_fmt(2, 8000, 14, 2))},
        {"block align too large", adpcm(adpcm_fmt(1, 8000, 16384, 32756))},
        {"three channels", adpcm(adpcm_fmt(3, 8000, 768, 500))},
        {"rate 0", adpcm(adpcm_fmt(1, 0, 256, 500))},
        {"no fact chunk", adpcm(adpcm_fmt(1, 8000, 256, 500), false)},
        {"PCM as ADPCM", adpcm(pcm_fmt(1, 1, 8000, 16))},
    };
    for (const auto& c : cases) {
        WAVInfoADPCM info;
        EXPECT_FALSE(read_bytes(info, c.file)) << c.name;
    }
}

TEST(WAVInfoRead, GSMIsEightKilohertzMonoWAV49) {
    auto gsm = [](Bytes fmt) {
        return riff_file({{"fmt ", fmt}, {"fact", le32(640)}, {"data", Bytes(130, 0)}});
    };
    WAVInfoGSM ok;
    ASSERT_TRUE(read_bytes(ok, gsm(gsm_fmt(8000, 65, 320))));
    // 130 data bytes / 65 = 2 blocks, which agrees with the fact count of 640 = 2 * 320. Each
    // refused header below differs from this one in a single value.
    EXPECT_EQ(ok.block_count(), 2);
    WAVInfoGSM at_11025;
    EXPECT_FALSE(read_bytes(at_11025, gsm(gsm_fmt(11025, 65, 320))));
    WAVInfoGSM wrong_block;
    EXPECT_FALSE(read_bytes(wrong_block, gsm(gsm_fmt(8000, 64, 320))));
    WAVInfoGSM wrong_spb;
    EXPECT_FALSE(read_bytes(wrong_spb, gsm(gsm_fmt(8000, 65, 160))));
}

// `fact` counts sample frames while the other two fields count blocks. The expected result is the
// fact count rounded up to blocks, but no more than the data holds.
struct BlockCountCase {
    uint32_t fact;
    int blocks_in_data;
    int expected;
};

// The last, partly filled block is played; a fact count that was never written plays all the data.
TEST(WAVInfoADPCM, BlockCountCoversThePartialLastBlock) {
    // At 500 samples a block, 10250 frames need 20.5 and so 21 blocks; with only 20 in the data
    // the answer is 20. A single frame still needs a whole block, and with no data the count is 0
    // whatever the fact chunk says.
    const BlockCountCase cases[] = {
        {10000, 20, 20}, {10250, 21, 21}, {10250, 20, 20}, {0, 17, 17}, {1, 5, 1}, {500, 0, 0},
    };
    for (const auto& c : cases) {
        WAVInfoADPCM info;
        info.block_align = 256;
        info.samples_per_block = 500;
        info.fact_count = c.fact;
        info.data_size = static_cast<uint32_t>(c.blocks_in_data * 256);
        EXPECT_EQ(info.block_count(), c.expected) << c.fact << " frames, " << c.blocks_in_data << " blocks";
    }
    EXPECT_EQ(WAVInfoADPCM().block_count(), 0);
}

TEST(WAVInfoWrite, NewHeadersHaveOurLayouts) {
    WAVInfoPCM pcm;
    pcm.format_tag = 1;
    pcm.channels = 2;
    pcm.bits_per_sample = 16;
    pcm.sample_rate = 22050;
    pcm.block_align = 4;
    pcm.avg_bytes_per_second = 88200;
    pcm.fmt_size = 16;
    pcm.data_offset = 44;
    // No data size was set, and then the RIFF size is written as 0 too, not as the 36 bytes that
    // the rest of the header would come to.
    const Bytes expected_pcm = cat({{'R', 'I', 'F', 'F'},
                                    le32(0),
                                    {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '},
                                    le32(16),
                                    le16(1),
                                    le16(2),
                                    le32(22050),
                                    le32(88200),
                                    le16(4),
                                    le16(16),
                                    {'d', 'a', 't', 'a'},
                                    le32(0)});
    EXPECT_EQ(pcm.serialize(), expected_pcm);

    WAVInfoADPCM adpcm;
    adpcm.format_tag = 2;
    adpcm.channels = 1;
    adpcm.bits_per_sample = 4;
    adpcm.fmt_size = 50;
    adpcm.samples_per_block = 500;
    adpcm.set_standard_coefficients();
    const Bytes a = adpcm.serialize();
    // 12 + (8 + 50) + (8 + 4) + 8 = 90, counting the RIFF header, format, fact chunk and data
    // chunk header.
    ASSERT_EQ(a.size(), 90u);
    // The extra part starts at 12 + 8 + 16 = 36: extra size, samples per block, number of pairs,
    // then the first pair.
    EXPECT_EQ(Bytes(a.begin() + 36, a.begin() + 46), cat({le16(32), le16(500), le16(7), le16(256), le16(0)}));
    // The pairs start at 42, so the seventh is at 42 + 6 * 4 = 66 and ends where the fact chunk
    // begins.
    EXPECT_EQ(Bytes(a.begin() + 66, a.begin() + 70), cat({le16(392), le16(uint16_t(-232))}));
    EXPECT_EQ(Bytes(a.begin() + 70, a.begin() + 78), cat({{'f', 'a', 'c', 't'}, le32(4)}));

    // Only the samples per block are set here; the layout of 12 + (8 + 20) + (8 + 4) + 8 = 60
    // bytes comes from the type itself.
    WAVInfoGSM gsm;
    gsm.samples_per_block = 320;
    const Bytes g = gsm.serialize();
    ASSERT_EQ(g.size(), 60u);
    EXPECT_EQ(Bytes(g.begin() + 36, g.begin() + 48),
              cat({le16(2), le16(320), {'f', 'a', 'c', 't'}, le32(4)}));
}

// Patching the sizes of a foreign file keeps its layout: the list chunk stays, python reads the result.
TEST(WAVInfoWrite, SizesArePatchedWhereTheFileHasThem) {
    TLX_REQUIRE_TOOL("python3");
    Bytes file = riff_file({{"fmt ", pcm_fmt(1, 1, 8000, 16)}, {"LIST", Bytes(10, 'i')}});
    // The header says 0 with 3000 bytes behind it, so read() takes the size from the file length
    // and write_sizes() then has a real value to store.
    file = cat({file, {'d', 'a', 't', 'a'}, le32(0), Bytes(3000, 0)});
    MemoryWAVStream stream(file);
    WAVInfoPCM info;
    ASSERT_TRUE(info.read(stream));
    EXPECT_EQ(info.data_size, 3000u);
    ASSERT_TRUE(info.write_sizes(stream));
    // An unchanged length shows that the sizes were overwritten in place and nothing was inserted
    // or added.
    EXPECT_EQ(stream.bytes().size(), file.size());
    EXPECT_EQ(testing_support::find_chunk(stream.bytes(), "LIST"), Bytes(10, 'i'));
    testing_support::TempDir dir;
    testing_support::write_file(dir.file("patched.wav"), stream.bytes());
    const auto read = testing_support::python_read_wav(dir.file("patched.wav"));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.frames, 1500);
}

// `width` is in bytes per sample, so it is multiplied by 8 before being compared with the bits in
// the header.
struct PythonCase {
    int channels;
    int width;
    int rate;
};

TEST(WAVInfoRead, OpensWhatPythonWrites) {
    TLX_REQUIRE_TOOL("python3");
    testing_support::TempDir dir;
    const PythonCase cases[] = {{1, 1, 8000}, {2, 1, 11025}, {1, 2, 22050}, {2, 2, 44100}, {2, 2, 48000}};
    for (const auto& c : cases) {
        const std::string path = dir.file("p.wav");
        // An odd number of frames, so the 8 bit mono case has 77 data bytes, an odd size. The path
        // is used again in each round, so the file must be read before the next one is written.
        ASSERT_TRUE(testing_support::python_write_wav(path, c.channels, c.width, c.rate,
                                                      Bytes(c.channels * c.width * 77, 9)));
        WAVInfoPCM info;
        ASSERT_TRUE(read_bytes(info, testing_support::read_file(path))) << c.rate;
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.bits_per_sample, 8 * c.width);
        EXPECT_EQ(info.sample_rate, c.rate);
        EXPECT_EQ(info.data_size, uint32_t(c.channels * c.width * 77));
    }
}

}  // namespace
}  // namespace audio
