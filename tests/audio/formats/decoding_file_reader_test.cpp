// The readers that decode their files themselves (Ogg Vorbis, Musepack) push a stretch of the file to
// the linked consumer: the same sound a player would pull, in whole blocks, at least as much as asked,
// and false once the file runs out or when it never opened.
#include "audio/formats/decoding_file_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/formats/mpc/decoder_mpc.h"
#include "audio/formats/vorbis/decoder_vorbis.h"
#include "foundation/text_conversion.h"
#include "tests/audio/audio_test_support.h"
#include "tests/support/codec_fixtures.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace testing_support;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Two bytes for each 16-bit sample, so a stereo frame takes 4 bytes.
constexpr int kFrameBytes = 2 * kChannels;

// What the tests need to know about a format: how to make a coded file, and how to open it as the
// common base class, so that one test body serves both readers.
struct Format {
    const char* name;
    const char* encoder;
    const char* extension;  // mpcenc insists on its own
    bool (*encode)(const std::string& wav, const std::string& coded);
    std::function<std::unique_ptr<audio::DecodingFileReader>(const std::wstring& path)> open;
};

const Format kFormats[] = {
    {"Vorbis", "oggenc", "ogg", run_oggenc,
     [](const std::wstring& path) { return std::make_unique<audio::DecoderVorbis>(path); }},
    {"Musepack", "mpcenc", "mpc", run_mpcenc,
     [](const std::wstring& path) { return std::make_unique<audio::DecoderMPC>(path); }},
};

std::vector<uint8_t> pull_all(audio::DecodingFileReader& reader) {
    std::vector<uint8_t> bytes;
    // An empty block marks the end of the file, so the loop needs no length in advance.
    for (audio::PCMData block = reader.get_data(4096); !block.empty(); block = reader.get_data(4096)) {
        const std::vector<uint8_t> more = audio_test::bytes_of(block);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
    return bytes;
}

class DecodingFileReaderTest : public testing::TestWithParam<Format> {
  protected:
    // One second of the test signal in the format.
    std::wstring coded_file() {
        const Format& format = GetParam();
        write_test_wav(m_dir.file("signal.wav"), kRate, kChannels, kRate);
        const std::string coded = m_dir.file(std::string("signal.") + format.extension);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. A failed encoding is recorded and the
        // test goes on.
        EXPECT_TRUE(format.encode(m_dir.file("signal.wav"), coded));
        return liba::to_wstring(coded.c_str());
    }
    TempDir m_dir;
};

// Two readers open the same file: one is pulled to its end for the reference, the other pushes
// into a collector. A machine without the encoder skips the test instead of failing it.
TEST_P(DecodingFileReaderTest, PushesWhatAPlayerWouldPullUntilTheFileRunsOut) {
    if (find_tool(GetParam().encoder).empty()) {
        GTEST_SKIP() << GetParam().encoder << " is not installed";
    }
    const std::wstring path = coded_file();
    // The reader is a temporary that lives until the end of this statement, long enough for
    // pull_all() to finish with it.
    const std::vector<uint8_t> whole = pull_all(*GetParam().open(path));
    ASSERT_GT(whole.size(), static_cast<size_t>(kRate / 2 * kFrameBytes));

    std::unique_ptr<audio::DecodingFileReader> reader = GetParam().open(path);
    audio_test::Collector collector;
    audio::connect<audio::PCMData>(reader.get(), &collector);
    EXPECT_TRUE(reader->push_units(10000));
    const size_t after_units = collector.bytes().size();
    EXPECT_GE(after_units, 10000u * kFrameBytes);
    EXPECT_TRUE(reader->push_seconds(0.25));
    // Counted from what the first push really delivered, since that may be more than asked: 0.25 s
    // is at least 11025 further frames, or 44100 bytes.
    EXPECT_GE(collector.bytes().size(), after_units + kRate / 4 * kFrameBytes);
    // Ten seconds are asked of a file of one. The reader must still push all that is left before
    // it answers false, which the comparison with the reference then confirms.
    EXPECT_FALSE(reader->push_units(10 * kRate)) << "the file ends first";
    EXPECT_EQ(collector.bytes(), whole) << "the pushes give the file's sound in order, all of it";
    EXPECT_FALSE(reader->push_units(1));
    audio::connect<audio::PCMData>(reader.get(), nullptr);
}

// Needs no encoder, so it runs on every machine. Opening a missing path still gives a reader
// object, which must answer false and send nothing.
TEST_P(DecodingFileReaderTest, AReaderThatDidNotOpenPushesNothing) {
    std::unique_ptr<audio::DecodingFileReader> reader = GetParam().open(L"/nonexistent/file");
    audio_test::Collector collector;
    audio::connect<audio::PCMData>(reader.get(), &collector);
    EXPECT_FALSE(reader->push_units(100));
    EXPECT_FALSE(reader->push_seconds(1.0));
    EXPECT_TRUE(collector.bytes().empty());
    audio::connect<audio::PCMData>(reader.get(), nullptr);
}

// The format's name becomes the end of the test name. gtest accepts only letters, digits and
// underscores there, so a new entry's name must keep to them.
INSTANTIATE_TEST_SUITE_P(Both, DecodingFileReaderTest, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<Format>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
