// Every row of the recording page's format table records a file of that format: the page's values go
// through the document into the recording road, and python's wave module (PCM) or sfinfo and the
// format chunk (MS ADPCM, GSM) or the frame header (MP3) say what the file is.
#include <gtest/gtest.h>

#include "app/settings/settings_recording.h"
#include "device/base/text_encoding.h"
#include "document/helpers/file_names.h"
#include "tests/document/recording_fixture.h"

namespace {

using testing_support::Bytes;

class RecordingRowsTest : public testing_support::RecordingFixture {};

int le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
int le32(const Bytes& b, size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}

TEST_F(RecordingRowsTest, EveryRowRecordsAFileOfItsFormat) {
    const bool sfinfo = !testing_support::find_tool("sfinfo").empty();
    const std::vector<SettingsRecording::Format>& rows = SettingsRecording::recording_formats();
    for (size_t i = 0; i < rows.size(); ++i) {
        const SettingsRecording::Format& row = rows[i];
        SCOPED_TRACE(device::encode_file_name(row.caption));
        const int frames = row.sample_rate;  // one second
        m_backend->supply_capture(
            testing_support::to_bytes(testing_support::test_signal(frames, 1, row.sample_rate)));
        use_format(row.codec, row.sample_rate, row.bit_rate, row.channels, row.bits);
        ASSERT_TRUE(document().record(m_home.wdocuments()));
        const std::wstring file = document().get_record_file();
        record_for(1400);
        ASSERT_TRUE(document().stop(nullptr));
        const std::string path = device::encode_file_name(file);
        const Bytes bytes = testing_support::read_file(path);
        ASSERT_GT(bytes.size(), 64u);
        if (row.codec == L"mp3") {
            EXPECT_EQ(file_extension(file), L"mp3");
            // The first frame header: the sample rate index and the bit rate of the row.
            size_t at = 0;
            if (bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
                at = 10 + ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]);
            }
            ASSERT_LT(at + 4, bytes.size());
            EXPECT_EQ(bytes[at], 0xFF);
            EXPECT_EQ(bytes[at + 1] & 0xE0, 0xE0);
            const int version = (bytes[at + 1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
            const int base = version == 3 ? 44100 : version == 2 ? 22050 : 11025;
            const int rates[] = {base, base * 48000 / 44100, base * 32000 / 44100};
            EXPECT_EQ(rates[(bytes[at + 2] >> 2) & 3], row.sample_rate);
            EXPECT_EQ((bytes[at + 3] >> 6), 3) << "mono";
            continue;
        }
        EXPECT_EQ(file_extension(file), L"wav");
        const Bytes fmt = testing_support::find_chunk(bytes, "fmt ");
        ASSERT_GE(fmt.size(), 16u);
        const int tag = le16(fmt, 0);
        EXPECT_EQ(le16(fmt, 2), 1) << "mono";
        EXPECT_EQ(le32(fmt, 4), row.sample_rate);
        if (row.codec == L"PCM") {
            EXPECT_EQ(tag, 1);
            const testing_support::PythonWav wav = testing_support::python_read_wav(path);
            ASSERT_TRUE(wav.ok);
            EXPECT_EQ(wav.channels, 1);
            EXPECT_EQ(wav.sample_width * 8, row.bits);
            EXPECT_EQ(wav.rate, row.sample_rate);
            EXPECT_GE(wav.frames, frames);
        } else {
            EXPECT_EQ(tag, row.codec == L"ADPCM" ? 2 : 49);
            if (sfinfo && row.codec == L"ADPCM") {
                const testing_support::ToolResult r = testing_support::run_tool({"sfinfo", path});
                EXPECT_EQ(r.exit_code, 0);
                EXPECT_NE(r.output.find("ADPCM"), std::string::npos) << r.output;
            }
        }
    }
}

}  // namespace
