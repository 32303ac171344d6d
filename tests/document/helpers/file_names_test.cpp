/*
 * Checks how file names are taken apart and how new ones are chosen. The extension tests work on
 * text alone, while the naming tests fill a temporary folder and look at which name comes next,
 * because the answer depends on what is already on disk. Numbered names take the lowest free
 * number and come back empty when none is left; dated names are built from a given time and get a
 * number only when that name is taken. The helpers do not create the file they name, so a test has
 * to write it before asking for another.
 */
#include "document/helpers/file_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "device/base/text_encoding.h"
#include "foundation/file_info.h"
#include "tests/document/document_home.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::TestHome;

DateTime at(int year, int month, int day, int hour, int minute, int second) {
    DateTime t;
    t.set_date(year, month, day);
    t.set_time(hour, minute, second);
    return t;
}

// Temporary folders give narrow paths while the helpers take wide ones, so the names are converted
// with the same decoding that is used for file names elsewhere.
std::wstring wide(const std::string& s) {
    return device::decode_file_name(s);
}

TEST(FileNames, ExtensionsAndSoundFiles) {
    const struct {
        const wchar_t* path;
        const wchar_t* extension;
        bool sound;
    } cases[] = {
        {L"A.WAV", L"wav", true},           {L"/x/memo.Mp3", L"mp3", true}, {L"/x/a.ogg", L"ogg", true},
        {L"/x/a.wma", L"wma", true},        {L"/x/a.m3u", L"m3u", false},   {L"/my.folder/noext", L"", false},
        {L"C:\\my.dir\\noext", L"", false}, {L"/x/a.wav.bm", L"bm", false}, {L"/x/a.wave", L"wave", false},
    };
    for (const auto& c : cases) {
        // The extension comes back in lower case and without its dot. Only a dot after the last
        // slash or backslash counts, so my.folder/noext has none.
        EXPECT_EQ(file_extension(c.path), c.extension) << c.path;
        // The whole extension has to match: wave is not taken for wav, and a.wav.bm goes by its
        // last part, bm.
        EXPECT_EQ(is_sound_file(c.path), c.sound) << c.path;
    }
    EXPECT_EQ(bookmark_file_name(L"/x/memo.wav"), L"/x/memo.wav.bm");
}

TEST(FileNames, NumberedNamesTakeTheFirstFreeNumber) {
    TempDir dir;
    const std::wstring folder = wide(dir.path().string());
    EXPECT_EQ(unique_file_name(folder, L"Memo", L"wav"), L"Memo1");
    EXPECT_EQ(numbered_file_path(folder, L"Memo", L"wav"), folder + L"/Memo1.wav");
    TestHome::write(dir.file("Memo1.wav"), "x");
    TestHome::write(dir.file("Memo2.wav"), "x");
    TestHome::write(dir.file("Memo4.wav"), "x");
    TestHome::write(dir.file("Memo3.mp3"), "x");  // another extension does not take the number
    // Numbers 1, 2 and 4 are taken, so the gap at 3 is filled rather than going on to 5.
    EXPECT_EQ(numbered_file_path(folder, L"Memo", L"wav"), folder + L"/Memo3.wav");
    // Without an extension the bare name is the one taken ("New1." would be another file).
    std::filesystem::create_directory(dir.path() / "New1");
    // New1 is a folder here, which blocks the name just as a file would.
    EXPECT_EQ(unique_file_name(folder, L"New", L""), L"New2");
    EXPECT_EQ(numbered_file_path(folder, L"New", L""), folder + L"/New2");
}

TEST(FileNames, NoNumberLeftGivesNoPath) {
    TempDir dir;
    const std::wstring folder = wide(dir.path().string());
    for (int n = 1; n <= kMaxFileNumber; ++n) {
        TestHome::write(dir.file("M" + std::to_string(n) + ".wav"), "");
    }
    // An empty result is the only sign that every number is used, so a caller must test for it
    // before opening anything.
    EXPECT_EQ(unique_file_name(folder, L"M", L"wav"), L"");
    EXPECT_EQ(numbered_file_path(folder, L"M", L"wav"), L"");
}

TEST(FileNames, DatedRecordingNames) {
    TempDir dir;
    const std::wstring folder = wide(dir.path().string());
    const DateTime t = at(2007, 3, 5, 14, 3, 9);
    // A folder given with a closing slash still yields a single separator; the cases below pass it
    // without one.
    EXPECT_EQ(recording_file_name(folder + L"/", L"Memo", L"wav", t),
              folder + L"/Memo 05 mar 07 14-03-09.wav");
    // With no prefix the name starts at the day, without a leading space.
    EXPECT_EQ(recording_file_name(folder, L"", L"mp3", at(2010, 12, 31, 0, 0, 0)),
              folder + L"/31 dec 10 00-00-00.mp3");
}

// Two recordings in one second, or a clock set back onto an earlier recording's time, must not reuse a
// name: the second file would replace the first.
TEST(FileNames, DatedNamesNeverNameAnExistingFile) {
    TempDir dir;
    const std::wstring folder = wide(dir.path().string());
    const DateTime t = at(2007, 3, 5, 14, 3, 9);
    std::vector<std::wstring> names;
    for (int i = 0; i < 3; ++i) {
        const std::wstring name = recording_file_name(folder, L"Memo", L"wav", t);
        // The check comes before the write, because the file written here is what the next round
        // has to avoid.
        ASSERT_FALSE(FileInfo(name).exists());
        TestHome::write(device::encode_file_name(name), "recording");
        names.push_back(name);
    }
    EXPECT_EQ(names[0], folder + L"/Memo 05 mar 07 14-03-09.wav");
    // The first name carries no number, so the second recording gets 2, placed before the
    // extension.
    EXPECT_EQ(names[1], folder + L"/Memo 05 mar 07 14-03-09 2.wav");
    EXPECT_EQ(names[2], folder + L"/Memo 05 mar 07 14-03-09 3.wav");
    // The current time works the same way.
    const std::wstring now_name = recording_file_name(folder, L"Now", L"wav");
    EXPECT_FALSE(FileInfo(now_name).exists());
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // without depending on the current time.
    EXPECT_EQ(now_name.rfind(folder + L"/Now ", 0), 0u);
}

}  // namespace
