// The recording road through the in-memory capture: each codec records a file of the captured length
// (PCM sample for sample, the last partly filled buffer included) that outside decoders read; the start
// sound ends before capture begins; names never replace a file; a hand-edited format out of range
// falls back to the default; marks land where the sound was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audio/chains/play_chains.h"
#include "document/bookmarks/bookmark_list.h"
#include "document/chains/create_play_chain.h"
#include "document/helpers/file_names.h"
#include "foundation/file_info.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"
#include "tests/audio/formats/mp3/mp3_reference_decode.h"
#include "tests/document/recording_fixture.h"
#include "tests/support/gsm_frames.h"

namespace {

using testing_support::Bytes;
using testing_support::RecordingFixture;

double length_seconds(const std::wstring& path) {
    auto chain = create_play_chain(path, nullptr);
    return chain ? chain->get_reader()->get_length_seconds() : -1.0;
}

std::string narrow(const std::wstring& text) {
    return device::encode_file_name(text);
}

class RecordingRoadTest : public RecordingFixture {};

struct CodecCase {
    const wchar_t* codec;
    int rate;
    int bit_rate;
    const char* extension;
    double slack;  // seconds a codec may add at the end (its last block or frame, padded)
};

TEST_F(RecordingRoadTest, EachCodecRecordsTheCapturedSecondsAndOutsideDecodersReadThem) {
    const CodecCase cases[] = {
        {L"PCM", 22050, 344000, "wav", 0.0},
        {L"ADPCM", 22050, 88000, "wav", 0.05},
        {L"GSM", 8000, 13000, "wav", 0.04},
        {L"mp3", 22050, 32000, "mp3", 0.15},
    };
    for (const CodecCase& c : cases) {
        SCOPED_TRACE(narrow(c.codec));
        const int frames = 3 * c.rate;
        const Bytes tone = testing_support::to_bytes(testing_support::test_signal(frames, 1, c.rate));
        m_backend->supply_capture(tone);
        use_format(c.codec, c.rate, c.bit_rate);
        ASSERT_TRUE(document().record(m_home.wdocuments()));
        const std::wstring file = document().get_record_file();
        EXPECT_EQ(file_extension(file), device::decode_file_name(c.extension));
        record_for(3400);
        ASSERT_TRUE(document().stop(nullptr));
        EXPECT_FALSE(document().is_recording());
        EXPECT_EQ(m_backend->capture_waiting(), 0u);

        const double seconds = length_seconds(file);
        EXPECT_GE(seconds, 3.0 - 1e-6) << "the tail is lost";
        EXPECT_LE(seconds, 3.0 + c.slack + 1e-6);
        const std::string path = narrow(file);
        const Bytes bytes = testing_support::read_file(path);
        if (c.codec == std::wstring(L"PCM")) {
            EXPECT_EQ(testing_support::find_chunk(bytes, "data"), tone) << "not sample-exact";
        } else if (c.codec == std::wstring(L"ADPCM")) {
            if (!testing_support::find_tool("sfconvert").empty()) {
                const std::string decoded = path + ".pcm.wav";
                ASSERT_TRUE(testing_support::sfconvert_to_pcm16(path, decoded));
                const auto theirs = testing_support::python_read_wav(decoded);
                if (theirs.ok) {
                    EXPECT_GE(theirs.frames, frames);
                }
            }
        } else if (c.codec == std::wstring(L"GSM")) {
            if (!testing_support::find_tool("untoast").empty()) {
                const Bytes frames33 =
                    testing_support::wav49_to_toast(testing_support::find_chunk(bytes, "data"));
                const auto decoded = testing_support::run_tool({"untoast", "-l", "-c"},
                                                               std::string(frames33.begin(), frames33.end()));
                ASSERT_EQ(decoded.exit_code, 0);
                EXPECT_GE(decoded.output.size() / 2, static_cast<size_t>(frames));
            }
        } else {
            const auto theirs = testing_support::decode_with_mpg123(bytes);
            if (theirs.available) {
                EXPECT_EQ(theirs.rate, c.rate);
                EXPECT_GE(theirs.pcm.size(), static_cast<size_t>(frames));
            }
        }
        FileInfo(file).remove();
    }
}

// The start sound plays to its end before the device captures, and the end sound after the file is
// closed.
TEST_F(RecordingRoadTest, StartSoundEndsBeforeCaptureAndEndSoundFollowsTheClose) {
    use_format(L"PCM", 22050, 344000);
    m_backend->supply_capture(testing_support::to_bytes(testing_support::test_signal(22050, 1, 22050)));
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    record_for(1200);
    const std::wstring file = document().get_record_file();
    document().stop(nullptr);
    const auto sounds = device::system_sounds_played();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, L"Voicbeep.wav");
    EXPECT_EQ(sounds[1].name, L"RecEnd.wav");
    EXPECT_GT(sounds[0].ended_ms, sounds[0].started_ms) << "the start sound took no device time";
    const auto starts = m_backend->capture_starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_LE(sounds[0].ended_ms, starts[0]);
    // The start sound was played out whole, on a device of its own.
    const Bytes beep = testing_support::find_chunk(
        testing_support::read_file(TLX_SOURCE_DIR "/data/sounds/Voicbeep.wav"), "data");
    const Bytes played = m_backend->played();
    ASSERT_GE(played.size(), beep.size());
    EXPECT_TRUE(std::equal(beep.begin(), beep.end(), played.begin()));
    EXPECT_EQ(length_seconds(file), 1.0);
}

TEST_F(RecordingRoadTest, ANameThatExistsIsNeverOverwritten) {
    SYSTEMTIME at{};
    at.year = 2007;
    at.month = 3;
    at.day = 5;
    at.hour = 14;
    at.minute = 3;
    at.second = 9;
    device::set_local_time_start(at);
    UserSettings settings = document().settings();
    settings.include_date = true;
    settings.prefix = L"Memo";
    settings.codec = L"PCM";
    document().set_settings(settings);
    const std::string taken = m_home.documents() + "/Memo 05 mar 07 14-03-09.wav";
    testing_support::write_file(taken, Bytes{'k', 'e', 'e', 'p'});
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    EXPECT_EQ(document().get_record_file(), m_home.wdocuments() + L"/Memo 05 mar 07 14-03-09 2.wav");
    document().stop(nullptr);
    EXPECT_EQ(testing_support::read_file(taken), (Bytes{'k', 'e', 'e', 'p'}));

    // Numbered names take the first free number.
    settings.include_date = false;
    document().set_settings(settings);
    testing_support::write_file(m_home.documents() + "/Memo1.wav", Bytes{1});
    testing_support::write_file(m_home.documents() + "/Memo2.wav", Bytes{2});
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    EXPECT_EQ(document().get_record_file(), m_home.wdocuments() + L"/Memo3.wav");
    document().stop(nullptr);
    EXPECT_EQ(testing_support::read_file(m_home.documents() + "/Memo1.wav"), Bytes{1});
}

// Channels="100000" in a hand-edited settings file must not reach the device or the buffers: the
// whole format falls back to the default (mp3, mono, 22050 Hz).
TEST_F(RecordingRoadTest, AFormatOutOfRangeFallsBackToTheDefault) {
    testing_support::TestHome::write(
        narrow(expanded_path(settings_file_path())),
        "<Settings><Record Codec=\"PCM\" Channels=\"100000\" Bits=\"16\" Samples=\"2000000000\" "
        "Bitrate=\"1\"/></Settings>");
    ASSERT_EQ(document().settings().channels, 100000);
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    EXPECT_EQ(file_extension(document().get_record_file()), L"mp3");
    EXPECT_EQ(document().get_sample_rate(), 22050);
    EXPECT_FALSE(document().is_stereo());
    EXPECT_EQ(document().get_format_name(), L"mp3");
    document().stop(nullptr);
}

// A folder that cannot be written sends the recording to the documents folder.
TEST_F(RecordingRoadTest, AnUnwritableFolderFallsBackToTheDocumentsFolder) {
    use_format(L"PCM", 22050, 344000);
    ASSERT_TRUE(document().record(L"/nonexistent/card"));
    EXPECT_EQ(parent_folder_of(document().get_record_file()), m_home.wdocuments() + L"/");
    document().stop(nullptr);
}

TEST_F(RecordingRoadTest, DateFolderUnderTheDefaultFolder) {
    SYSTEMTIME at{};
    at.year = 2007;
    at.month = 3;
    at.day = 5;
    at.hour = 9;
    device::set_local_time_start(at);
    UserSettings settings = document().settings();
    settings.default_folder = true;
    settings.date_folder = true;
    settings.record_folder = m_home.wdocuments();
    settings.codec = L"GSM";
    settings.samples = 8000;
    document().set_settings(settings);
    ASSERT_TRUE(document().record(L"/elsewhere"));
    EXPECT_EQ(document().get_record_file(), m_home.wdocuments() + L"/2007-03-05/1.wav");
    document().stop(nullptr);
    // Date folder on, default folder off: the given folder.
    settings.default_folder = false;
    document().set_settings(settings);
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    EXPECT_EQ(document().get_record_file(), m_home.wdocuments() + L"/1.wav");
    document().stop(nullptr);
}

// A mark made while recording lands at the captured position, whatever the queue still holds.
TEST_F(RecordingRoadTest, AMarkWhileRecordingLandsWhereTheSoundWas) {
    use_format(L"PCM", 22050, 344000);
    m_backend->supply_capture(testing_support::to_bytes(testing_support::test_signal(22050 * 2, 1, 22050)));
    ASSERT_TRUE(document().record(m_home.wdocuments()));
    record_for(1000);
    const double seconds = document().time_meter().get_time();
    ASSERT_GT(seconds, 0.0);
    document().add_bookmark();
    const std::wstring file = document().get_record_file();
    record_for(1000);
    document().stop(nullptr);
    const BookmarkList marks(bookmark_file_name(file));
    ASSERT_EQ(marks.mark_count(), 1);
    EXPECT_EQ(marks.mark(0).position, static_cast<int32_t>(std::lround(seconds * 22050)) * 2);
}

}  // namespace
