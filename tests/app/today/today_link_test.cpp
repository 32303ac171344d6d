// The Today link's own parts: the transfer area as a byte stack, the records on it (checked against the
// independent python peer as well), the argument fields and their guards, and the command table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

#include "app/today/today_area.h"
#include "app/today/today_constants.h"
#include "app/today/today_fields.h"
#include "app/today/today_link.h"
#include "app/today/today_records.h"
#include "tests/support/outside_tool.h"
#include "tests/support/private_mounts.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace today {
namespace {

using testing_support::run_tool;

// Every test works on an area in its own temporary folder, so nothing stacked by one test reaches
// another. Members are destroyed in reverse order: the area goes first, and the folder that holds
// its file goes last.
class TodayLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This must come before the open, which takes the area's folder from the variable. The
        // folder "run" is not made here.
        m_env.set("TAMBERLIVOXEN_RUNTIME_DIR", m_dir.file("run"));
        ASSERT_TRUE(m_area.open());
    }
    // Runs the python script as a separate process with the given arguments, so it meets the C++
    // side just through the area's file and both must agree on the byte layout.
    testing_support::ToolResult python_peer(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"python3",
                                      std::string(TLX_SOURCE_DIR) + "/tests/app/today/today_peer.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_tool(argv);
    }
    testing_support::TempDir m_dir;
    testing_support::ScopedEnv m_env;
    TodayArea m_area;
};

// After both writes the bytes stand as 1 2 3 9. A read takes the newest bytes but hands them over
// in the order they were written, so the last read gives 1 2 3 and not 3 2 1.
TEST_F(TodayLinkTest, AreaIsAStackThatNeverOverflowsOrUnderflows) {
    const uint8_t a[] = {1, 2, 3};
    const uint8_t b[] = {9};
    ASSERT_TRUE(m_area.write(a, 3));
    ASSERT_TRUE(m_area.write(b, 1));
    uint8_t got[3] = {};
    ASSERT_TRUE(m_area.read(got, 1));
    EXPECT_EQ(got[0], 9);
    EXPECT_FALSE(m_area.read(got, 4));  // more than stacked: nothing changes
    EXPECT_EQ(m_area.count(), 3u);
    ASSERT_TRUE(m_area.read(got, 3));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 3), std::vector<uint8_t>({1, 2, 3}));

    // The area is empty again here, so a write of exactly the payload size must fit, and one byte
    // more must be refused without changing the count.
    const std::vector<uint8_t> full(kAreaPayload, 7);
    ASSERT_TRUE(m_area.write(full.data(), full.size()));
    EXPECT_FALSE(m_area.write(b, 1));
    EXPECT_EQ(m_area.count(), kAreaPayload);
}

TEST_F(TodayLinkTest, AreaOpenedSecondKeepsTheCountAndIsPrivateToTheUser) {
    // A flag takes one byte on the stack, which is the count the second opening must find.
    save_flag(m_area, true);
    TodayArea second;
    ASSERT_TRUE(second.open());
    EXPECT_EQ(second.count(), 1u);
    bool flag = false;
    EXPECT_TRUE(load_flag(second, flag));
    EXPECT_TRUE(flag);
    // The second object popped the flag, yet the first sees the count fall to 0, because the count
    // lives in the shared file and not in either object.
    EXPECT_EQ(m_area.count(), 0u);

    struct stat facts {};
    ASSERT_EQ(::stat((m_dir.file("run") + "/" + kAreaName).c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(m_dir.file("run").c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
}

TEST_F(TodayLinkTest, AreaWithABrokenCountRefusesEveryOperation) {
    // A count beyond the payload (written by a broken peer) is not trusted for reads or writes.
    std::vector<uint8_t> junk(4);
    // Mode r+b overwrites the first four bytes and keeps the file's length, so the count is the
    // one thing wrong. Read little-endian, 255 255 0 0 is 65535.
    ASSERT_EQ(
        run_tool({"python3", "-c", "import sys\nf=open(sys.argv[1],'r+b'); f.write(bytes([255,255,0,0]))",
                  m_dir.file("run") + "/" + kAreaName})
            .exit_code,
        0);
    EXPECT_FALSE(m_area.write(junk.data(), 1));
    EXPECT_FALSE(m_area.read(junk.data(), 1));
    std::wstring text;
    EXPECT_FALSE(load_text(m_area, text));
}

// The area's file cut to nothing, removed, replaced or opened to others under a side that has it mapped:
// every operation is refused as with a broken count, nothing is touched (a touch would fault), and the
// next exchange, which opens the area again, finds the file the name gives then.
TEST_F(TodayLinkTest, AnAreaCutShortRemovedOrReplacedUnderARunningSideIsRefused) {
    const std::string path = m_dir.file("run") + "/" + kAreaName;
    // Checks every operation on an unusable area in one go. The count then reads as one more than
    // the payload, a value no sound stack can have, so it can't be mistaken for an empty area.
    const auto refused = [&](const char* what) {
        const uint8_t byte = 1;
        uint8_t got = 0;
        std::wstring text;
        EXPECT_FALSE(m_area.usable()) << what;
        EXPECT_FALSE(m_area.write(&byte, 1)) << what;
        EXPECT_FALSE(m_area.read(&got, 1)) << what;
        EXPECT_FALSE(m_area.peek(&got, 1)) << what;
        EXPECT_FALSE(m_area.clear()) << what;
        EXPECT_FALSE(load_text(m_area, text)) << what;
        EXPECT_EQ(m_area.count(), kAreaPayload + 1) << what;
    };
    // Something has to be stacked before the cut, or the count of 0 after the reopening would
    // prove nothing.
    ASSERT_TRUE(save_text(m_area, L"argument"));
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    refused("cut to nothing");
    ASSERT_TRUE(m_area.reopen_if_unusable());
    EXPECT_EQ(m_area.count(), 0u) << "the argument went with the cut";
    ASSERT_TRUE(save_flag(m_area, true));

    // A file that still has nearly all its bytes must be refused as well, so a check for an empty
    // file would not be enough.
    ASSERT_EQ(::truncate(path.c_str(), kAreaSize - 1), 0);
    refused("one byte short");
    ASSERT_TRUE(m_area.reopen_if_unusable());

    // Removing the name leaves the mapped file itself alive and intact, so the area has to notice
    // that its path no longer leads to the file it has mapped.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    refused("removed");
    TodayArea peer;  // the peer's next exchange makes the area anew
    ASSERT_TRUE(peer.open());
    // The peer's single byte marks its file: a count of 1 after the reopening shows that the first
    // side joined that file and did not make another.
    ASSERT_TRUE(save_flag(peer, true));
    ASSERT_TRUE(m_area.reopen_if_unusable());
    EXPECT_EQ(m_area.count(), 1u) << "the area the name gives now";

    // The replacement has the right size, a zero count and, after the chmod, private permissions,
    // so the refusal can come just from its being a different file.
    std::ofstream(m_dir.file("other"), std::ios::binary) << std::string(kAreaSize, '\0');
    ::chmod(m_dir.file("other").c_str(), 0600);
    ASSERT_EQ(::rename(m_dir.file("other").c_str(), path.c_str()), 0);
    refused("replaced");
    ASSERT_TRUE(m_area.reopen_if_unusable());

    // Opening again can't cure this one, since the name still leads to the same file with the
    // wrong permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    refused("readable by others");
    EXPECT_FALSE(m_area.reopen_if_unusable()) << "a file others may read is never taken";
}

// With the runtime folder's file system full before the first write, the area is not made (a sparse
// file would fault at the first write): the open fails, no file is left, and the peer says it cannot
// reach the program instead of dying.
TEST(TodayAreaOnAFullVolume, IsRefusedAtOpenAndThePeerSaysSo) {
    testing_support::TempDir dir;
    const std::string run = dir.file("run");
    std::filesystem::create_directories(run);
    // The folder must exist first, as the small file system goes on top of it. Where that can't be
    // set up, the test is skipped.
    testing_support::SmallVolume volume(run, "64k");
    if (!volume.error().empty()) {
        GTEST_SKIP() << volume.error();
    }
    ASSERT_EQ(::chmod(run.c_str(), 0700), 0);  // a runtime folder is private
    {
        // Up to 64 blocks of 4096 bytes make 256 KiB, four times the volume, so the space runs out
        // before the loop does. Flushing each block makes the failure show at once and ends the
        // loop.
        std::ofstream filler(run + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 64 && filler.write(block.data(), static_cast<std::streamsize>(block.size()));
             ++i) {
            filler.flush();
        }
    }
    testing_support::ScopedEnv env;
    env.set("TAMBERLIVOXEN_RUNTIME_DIR", run);
    TodayArea area;
    EXPECT_FALSE(area.open());
    EXPECT_FALSE(std::filesystem::exists(run + "/" + kAreaName));
    // The program's path leads nowhere, so the peer can't start a real program in place of the one
    // it fails to reach.
    const auto peer = run_tool({"env", "TAMBERLIVOXEN_RUNTIME_DIR=" + run,
                                "TAMBERLIVOXEN_PROGRAM=/nonexistent/tamberlivoxen",
                                std::string(TLX_BINARY_DIR) + "/tamberlivoxen-today", "status"});
    EXPECT_EQ(peer.exit_code, 2) << peer.output;
}

TEST_F(TodayLinkTest, TextRecordsRoundTripAndMatchThePythonPeer) {
    const std::wstring text = L"/m\u00fcsic/\U0001F3B5 song.wav,y";
    ASSERT_TRUE(save_text(m_area, text));
    // The text has 19 characters, the note among them taking two UTF-16 units. With the zero unit
    // that makes 21 units or 42 bytes, and the four count bytes bring it to 46.
    EXPECT_EQ(m_area.count(), (text.size() + 2) * 2 + 4);  // one surrogate pair, the zero unit, the count
    const auto popped = python_peer({"pop-text"});
    ASSERT_EQ(popped.exit_code, 0);
    EXPECT_EQ(popped.output, "\"/m\\u00fcsic/\\ud83c\\udfb5 song.wav,y\"\n");

    // The other direction: python gets the text as UTF-8 and pushes the record, and the load must
    // take all of it off the stack.
    ASSERT_EQ(python_peer({"push-text", "caf\xc3\xa9,12,y"}).exit_code, 0);
    std::wstring back;
    ASSERT_TRUE(load_text(m_area, back));
    EXPECT_EQ(back, L"caf\u00e9,12,y");
    EXPECT_EQ(m_area.count(), 0u);
}

TEST_F(TodayLinkTest, MalformedTextRecordsAreRefusedAndLeaveTheAreaAsItWas) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // pushed as they stand: text bytes, then the 4-byte count
    };
    // The count is the last four bytes, lowest first, and covers the text with its zero unit.
    // Three bytes can't be whole two-byte units, "ab" in four bytes has no room for the zero, 40
    // asks for more than the four bytes below it, and the last case is too short to hold a count.
    const std::vector<Case> cases = {
        {"odd count", {'a', 0, 0, 3, 0, 0, 0}},
        {"zero count", {0, 0, 0, 0}},
        {"no zero unit", {'a', 0, 'b', 0, 4, 0, 0, 0}},
        {"count beyond the stack", {'a', 0, 0, 0, 40, 0, 0, 0}},
        {"count alone", {2, 0}},
    };
    for (const Case& c : cases) {
        // A refused record stays on the stack, so each case has to clear what the one before it
        // left.
        ASSERT_TRUE(m_area.clear());
        ASSERT_TRUE(m_area.write(c.bytes.data(), c.bytes.size()));
        // The old value shows that a refused load leaves the caller's string alone.
        std::wstring text = L"kept";
        EXPECT_FALSE(load_text(m_area, text)) << c.what;
        EXPECT_EQ(text, L"kept") << c.what;
        EXPECT_EQ(m_area.count(), c.bytes.size()) << c.what;
    }
}

TEST_F(TodayLinkTest, StatusRecordLayoutMatchesThePythonPeer) {
    // The values differ from field to field, so two swapped fields would show, and the negative
    // position checks that the sign survives.
    TodayStatus status;
    status.state = 3;
    status.file = L"/rec/\u00e9t\u00e9.wav";
    status.length = 12345;
    status.position = -7;
    status.format_code = 1;
    status.sample_rate = 11025;
    status.bits_per_sample = 16;
    status.bit_rate_kbps = 176;
    status.stereo = 0;
    status.elapsed_ms = 4321;
    const auto bytes = encode_status(status);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[4], '/');
    // The state takes bytes 0 to 3 and the file name 260 two-byte units from byte 4, so the length
    // starts at 4 + 520 = 524.
    EXPECT_EQ(bytes[524], 0x39);  // 12345 = 0x3039, little-endian
    EXPECT_EQ(bytes[525], 0x30);
    ASSERT_TRUE(save_status(m_area, status));
    const auto popped = python_peer({"pop-status"});
    ASSERT_EQ(popped.exit_code, 0);
    EXPECT_EQ(popped.output,
              "{\"state\": 3, \"file\": \"/rec/\\u00e9t\\u00e9.wav\", \"length\": 12345, \"position\": -7, "
              "\"format_code\": 1, \"sample_rate\": 11025, \"bits_per_sample\": 16, \"bit_rate_kbps\": 176, "
              "\"stereo\": 0, \"elapsed_ms\": 4321}\n");

    ASSERT_EQ(python_peer({"push-status",
                           "{\"state\": 4, \"file\": \"/p.mp3\", \"length\": 9, \"position\": 2, "
                           "\"format_code\": 2, \"sample_rate\": 22050, \"bits_per_sample\": 0, "
                           "\"bit_rate_kbps\": 32, \"stereo\": 1, \"elapsed_ms\": 77}"})
                  .exit_code,
              0);
    TodayStatus back;
    ASSERT_TRUE(load_status(m_area, back));
    EXPECT_EQ(back.state, 4);
    EXPECT_EQ(back.file, L"/p.mp3");
    EXPECT_EQ(back.sample_rate, 22050);
    EXPECT_EQ(back.bit_rate_kbps, 32);
    EXPECT_EQ(back.stereo, 1);
    EXPECT_EQ(back.elapsed_ms, 77);
}

TEST(TodayStatusRecord, AFileNameIsCutToFitWithItsZeroUnit) {
    TodayStatus status;
    // Of the 400 characters 259 are kept, as units 0 to 258. Unit 259, the last of the field, must
    // be zero so that the decoder finds the end.
    status.file = std::wstring(400, L'x');
    const auto bytes = encode_status(status);
    EXPECT_EQ(bytes[4 + 2 * 258], 'x');
    EXPECT_EQ(bytes[4 + 2 * 259], 0);
    EXPECT_EQ(decode_status(bytes).file.size(), 259u);
}

TEST(TodayFields, SplitRefusesLongFieldsAndCommasInsteadOfCutting) {
    struct Case {
        std::wstring text;
        // The most characters each field may have; the number of widths is also the most fields
        // the text may hold.
        std::vector<std::size_t> widths;
        bool accepted;
        std::vector<std::wstring> fields;
    };
    const std::wstring path200(200, L'p');
    // Fields missing at the end come back empty, so "/a.wav" alone still gives two. A comma too
    // many adds a field beyond the widths and refuses the whole text, even when that field is
    // empty, as in "/a.wav,5,y,".
    const std::vector<Case> cases = {
        {L"/a.wav,y", {200, 1}, true, {L"/a.wav", L"y"}},
        {L",y", {200, 1}, true, {L"", L"y"}},
        {L"/a.wav", {200, 1}, true, {L"/a.wav", L""}},
        {L"", {1}, true, {L""}},
        {L"y", {1}, true, {L"y"}},
        {path200 + L",5,y", {200, 20, 1}, true, {path200, L"5", L"y"}},
        {path200 + L"q,5,y", {200, 20, 1}, false, {}},  // one character too long
        {L"/a,b.wav,y", {200, 1}, false, {}},           // the path held a comma
        {L"/a.wav,yes", {200, 1}, false, {}},
        {L"/a.wav,5,y,", {200, 20, 1}, false, {}},
    };
    for (const Case& c : cases) {
        const auto fields = split_fields(c.text, c.widths);
        ASSERT_EQ(fields.has_value(), c.accepted) << std::string(c.text.begin(), c.text.end());
        if (fields) {
            EXPECT_EQ(*fields, c.fields);
        }
    }
    // The same limit as the 200 wide path field above: 200 characters fit and 201 do not.
    EXPECT_TRUE(path_fits_field(path200));
    EXPECT_FALSE(path_fits_field(path200 + L"p"));
    EXPECT_FALSE(path_fits_field(L"/a,b"));
}

TEST(TodayFields, NumbersReadAsTheHandheldDid) {
    // Leading blanks and a sign are accepted and reading stops at the first other character, so
    // "12abc" gives 12. Without digits the result is 0, and a number out of range stops at the
    // nearest 32-bit limit.
    const std::vector<std::pair<std::wstring, int>> cases = {
        {L"5", 5},
        {L"  -3", -3},
        {L"12abc", 12},
        {L"abc", 0},
        {L"", 0},
        {L"+7", 7},
        {L"99999999999", INT32_MAX},
        {L"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(parse_number_field(text), value) << std::string(text.begin(), text.end());
    }
    EXPECT_TRUE(is_show_flag(L"y"));
    EXPECT_FALSE(is_show_flag(L"Y"));
}

TEST(TodayFields, RecordingFormatsZeroToEight) {
    // The result is empty for an unknown number, so it is checked before it is read.
    ASSERT_TRUE(today_recording_format(5));
    const auto five = *today_recording_format(5);
    EXPECT_EQ(std::wstring(five.codec), L"PCM");
    EXPECT_EQ(five.channels, 1);
    EXPECT_EQ(five.bits, 16);
    EXPECT_EQ(five.sample_rate, 11025);
    EXPECT_EQ(std::wstring(today_recording_format(0)->codec), L"mp3");
    EXPECT_EQ(today_recording_format(0)->sample_rate, 8000);
    EXPECT_EQ(today_recording_format(8)->sample_rate, 44100);
    // Both neighbours of the range are refused, so a number read from a field can be passed in
    // without a range check of its own.
    EXPECT_FALSE(today_recording_format(9));
    EXPECT_FALSE(today_recording_format(-1));
}

TEST_F(TodayLinkTest, CommandTableAnswersItsHandlersAndZeroForUnknownIds) {
    TodayReceiver receiver;
    int calls = 0;
    receiver.register_command(kStatus, [&] {
        ++calls;
        return 7;
    });
    EXPECT_EQ(receiver.dispatch(kStatus), 7);
    // An unknown id answers 0, so a handler that returned 0 would look the same to the caller.
    EXPECT_EQ(receiver.dispatch(42), 0);
    // One call in all shows that the unknown id did not fall through to the registered handler.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace today
