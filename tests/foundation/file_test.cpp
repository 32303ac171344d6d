/*
 * Checks os::File against real files in a temporary home, then the text readers that sit on top of
 * it. The file tests fix what each open mode does to size and position, how one recorded error
 * turns later calls into no-ops, and how far skip, seek and truncate move the position. The
 * reading tests write known bytes, open them as a File and compare the decoded text, whose
 * encoding is chosen from the bytes themselves. Reading starts at the file's current position, so
 * a second read needs seek(0) or a new object.
 */
#include "foundation/file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/text_file_reading.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TestHome;

std::wstring w(const std::string& s) {
    return device::decode_file_name(s);
}

TEST(File, ModesOpenCreateTruncateAndAppendAsTabled) {
    TestHome home;
    const std::string existing = home.file("existing");
    const std::string missing = home.file("missing");
    // Mode 0 refuses a missing file, while 1, 2 and 3 create it. On an existing file of 10 bytes,
    // 1 empties it, 2 keeps it and starts at the end (position 10), and 0, 3 and 7 keep it and
    // start at 0.
    const struct {
        int mode;
        bool exists;
        bool opens;
        int64_t size_after;  // right after opening
        int64_t position_after;
    } cases[] = {
        {0, true, true, 10, 0}, {0, false, false, 0, 0}, {1, true, true, 0, 0},
        {1, false, true, 0, 0}, {2, true, true, 10, 10}, {2, false, true, 0, 0},
        {3, true, true, 10, 0}, {3, false, true, 0, 0},  {7, true, true, 10, 0},
    };
    for (const auto& c : cases) {
        // Both files are put back before each row, since an earlier row may have created the
        // missing one or emptied the existing one.
        std::filesystem::remove(missing);
        TestHome::write(existing, "0123456789");
        os::File file(w(c.exists ? existing : missing), c.mode);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.exists ? " existing" : " missing"));
        EXPECT_EQ(file.errors().empty(), c.opens);
        EXPECT_EQ(file.size(), c.size_after);
        EXPECT_EQ(file.position(), c.position_after);
        if (!c.opens) {
            EXPECT_EQ(file.errors(), std::vector<std::wstring>{L"can't open file"});
        }
    }
}

TEST(File, AnObjectWithAnErrorTouchesNothing) {
    TestHome home;
    os::File file(w(home.file("missing")), 0);
    char buffer[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(file.read(buffer, 4), 0);
    EXPECT_EQ(std::string(buffer, 4), "keep");
    EXPECT_EQ(file.write("x", 1), 0);
    EXPECT_EQ(file.skip(5), 0);
    EXPECT_FALSE(file.seek(0));
    EXPECT_FALSE(file.truncate(0));
    EXPECT_EQ(file.size(), 0);
    // The writer face adds to the one list the reader face tests.
    os::File good(w(home.file("good")), 3);
    liba::ResourceWriter& writer = good;
    writer.add_error(L"later");
    EXPECT_EQ(good.errors(), std::vector<std::wstring>{L"later"});
    EXPECT_EQ(good.write("x", 1), 0);
}

TEST(File, PositionsSkipsAndTruncation) {
    TestHome home;
    os::File file(w(home.file("data")), 3);
    ASSERT_TRUE(file.errors().empty());
    const std::string bytes(200, 'a');
    EXPECT_EQ(file.write(bytes.data(), 0), 0);
    EXPECT_EQ(file.write(bytes.data(), -5), 0);
    EXPECT_EQ(file.write(bytes.data(), 200), 200);
    ASSERT_TRUE(file.seek(100));
    EXPECT_EQ(file.skip(-10), -10);
    EXPECT_EQ(file.position(), 90);
    // From 90 this would land at -910. The move is refused whole, not cut short at 0, and the
    // result is the distance really moved.
    EXPECT_EQ(file.skip(-1000), 0) << "before the start";
    EXPECT_EQ(file.position(), 90);
    char c = 0;
    EXPECT_EQ(file.read(&c, 0), 0);
    EXPECT_EQ(file.read(&c, -1), 0);
    // truncate also moves the position to the new end: from 90 to 0 here, and to 1 << 20 after
    // growing.
    ASSERT_TRUE(file.truncate(0));
    EXPECT_EQ(file.size(), 0);
    EXPECT_EQ(file.position(), 0);
    // Growing reserves real blocks (no sparse hole that a full disk could leave unwritable).
    ASSERT_TRUE(file.truncate(1 << 20));
    EXPECT_EQ(file.size(), 1 << 20);
    EXPECT_EQ(file.position(), 1 << 20);
    struct stat st {};
    ASSERT_EQ(stat(home.file("data").c_str(), &st), 0);
    // st_blocks counts units of 512 bytes, so 1 MiB needs at least 2048 of them; a sparse file
    // would show fewer.
    EXPECT_GE(int64_t{st.st_blocks} * 512, 1 << 20);
    file.flush();
}

TEST(File, OpensThroughMacrosAndRefusesFolders) {
    TestHome home;
    TestHome::write(home.file("a.txt"), "hello");
    os::File file(L"%app_path%/a.txt", 0);
    ASSERT_TRUE(file.errors().empty());
    char buffer[8] = {};
    // Asking for 8 bytes gives the 5 there are. The buffer began as zeros, so the text stays
    // terminated.
    EXPECT_EQ(file.stream_read(buffer, 8), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    os::File folder(L"%app_path%", 0);
    EXPECT_FALSE(folder.errors().empty());
}

TEST(ReadRest, TellsUtf16FromAnsiByMarkAndEvenLength) {
    TestHome home;
    // Both the mark and an even byte count are needed for UTF-16: "AB" is even but has no mark,
    // and the three-byte row has the mark but is odd. Rows with zero bytes give their length, as a
    // string built from a plain literal would end at the first zero.
    const struct {
        const char* name;
        std::string bytes;
        bool wide;
        std::wstring text;
    } cases[] = {
        {"utf16 with mark", std::string("\xFF\xFE\x41\x00\x42\x00", 6), true, L"AB"},
        {"ansi", "AB", false, L"AB"},
        {"mark with odd length is ansi", "\xFF\xFE\x41", false, L"\u00FF\u00FEA"},
        {"empty", "", false, L""},
        {"one byte", "x", false, L"x"},
        {"utf8", "caf\xC3\xA9!", false, L"caf\u00E9!"},
        {"cp1252 fallback", "caf\xE9", false, L"caf\u00E9"},
        {"utf16 pair", std::string("\xFF\xFE\x3C\xD8\xB5\xDF", 6), true, L"\U0001F3B5"},
        {"only the mark", "\xFF\xFE", true, L""},
    };
    for (const auto& c : cases) {
        TestHome::write(home.file("t"), c.bytes);
        os::File file(w(home.file("t")), 0);
        // Exactly one of the two strings may be filled; the other must keep this text.
        std::string narrow = "untouched";
        std::wstring wide = L"untouched";
        EXPECT_EQ(liba::read_rest(file, narrow, wide), c.wide) << c.name;
        EXPECT_EQ(c.wide ? wide : device::decode_ansi(narrow), c.text) << c.name;
        EXPECT_EQ(c.wide ? narrow : device::encode_ansi(wide), "untouched") << c.name;
        os::File again(w(home.file("t")), 0);
        EXPECT_EQ(liba::read_text(again), c.text) << c.name;
    }
}

TEST(ReadRest, ProbesAtMostTheLimitFromThePosition) {
    TestHome home;
    TestHome::write(home.file("list.m3u"), "#EXTM3U\nsong.mp3\n");
    os::File file(w(home.file("list.m3u")), 0);
    // The first 7 bytes are taken, so the next call goes on at the line break. A limit of 100 on a
    // file of 17 bytes gives just the 17.
    EXPECT_EQ(liba::read_text(file, 7), L"#EXTM3U");
    EXPECT_EQ(liba::read_text(file), L"\nsong.mp3\n");
    ASSERT_TRUE(file.seek(0));
    EXPECT_EQ(liba::read_text(file, 100), L"#EXTM3U\nsong.mp3\n");
}

TEST(ReadRest, AgreesWithIconv) {
    TLX_REQUIRE_TOOL("iconv");
    TestHome home;
    // The literal is split before "e" because a hex escape takes every hex digit that follows, and
    // \x9Fe would be one number.
    const std::string utf8 =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC \xF0\x9F\x8E\xB5\n";
    const auto utf16 = testing_support::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, utf8);
    ASSERT_EQ(utf16.exit_code, 0);
    // With the byte order named as UTF-16LE, iconv writes no mark, so it is added here; without it
    // the bytes would be read as narrow text.
    TestHome::write(home.file("u16"), "\xFF\xFE" + utf16.output);
    TestHome::write(home.file("u8"), utf8);
    os::File a(w(home.file("u16")), 0);
    os::File b(w(home.file("u8")), 0);
    const std::wstring from_utf16 = liba::read_text(a);
    EXPECT_EQ(from_utf16, liba::read_text(b));
    EXPECT_EQ(from_utf16, L"Gr\u00FC\u00DFe \u20AC \U0001F3B5\n");
}

}  // namespace
