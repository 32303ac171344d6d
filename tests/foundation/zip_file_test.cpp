/*
 * Checks an archive reader that walks zip local headers in order and serves stored, unencrypted
 * entries whose sizes fit the file. The fixture tests build archives with the outside zip tool;
 * the plain ones assemble header bytes with local_header, adding no central directory. A
 * successful find or next_entry makes an entry current, and size, read, seek, skip and position
 * then work within that entry, so lookup comes before reading. TestHome supplies the paths and
 * writes the input files, and read_all fetches the current entry's contents for comparison.
 */
#include "foundation/zip_file.h"

#include <gtest/gtest.h>

#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TestHome;

std::wstring w(const std::string& s) {
    return device::decode_file_name(s);
}

// Runs zip in `folder` with the arguments; false when it failed.
bool zip(const std::string& folder, const std::vector<std::string>& args) {
    // The shell takes `folder` as $0 and the arguments as "$@", so names with spaces survive
    // unquoted. A failed cd also gives a nonzero exit code, and exec makes zip's own code the
    // result.
    std::vector<std::string> argv = {"sh", "-c", "cd \"$0\" && exec zip -q -X \"$@\"", folder};
    argv.insert(argv.end(), args.begin(), args.end());
    return testing_support::run_tool(argv).exit_code == 0;
}

// Reads from the current position, so the whole entry comes back only when nothing of it has been
// read yet.
std::string read_all(liba::ZipFile& zip_file) {
    std::string bytes(static_cast<size_t>(zip_file.size()), '\0');
    const int got = zip_file.read(bytes.data(), static_cast<int>(bytes.size()));
    // A short read shortens the string and a negative result empties it, so either shows up as a
    // mismatch in the caller's comparison.
    bytes.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return bytes;
}

class ZipArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testing_support::find_tool("zip").empty()) {
            // A skip raised in SetUp also keeps the test body from running, so no test here
            // reports a failure merely because zip is absent.
            GTEST_SKIP() << "outside tool 'zip' is not installed";
        }
        std::filesystem::create_directories(home.file("src/pics"));
        TestHome::write(home.file("src/skin.skin"), "compiled skin bytes");
        TestHome::write(home.file("src/pics/a.png"), "0123456789AB");  // 12 bytes
        TestHome::write(home.file("src/empty.txt"), "");
        TestHome::write(home.file("src/big.txt"), std::string(5000, 'z'));  // compresses well
        TestHome::write(home.file("src/last.txt"), "the last one");
    }
    TestHome home;
};

TEST_F(ZipArchive, ReadsStoredEntriesMadeByZip) {
    // -0 makes zip store without compressing. The archive path is relative to src, so skin.zip
    // lands beside that folder and not among its inputs.
    ASSERT_TRUE(zip(home.file("src"), {"-0", "../skin.zip", "skin.skin", "pics/a.png", "empty.txt"}));
    liba::ZipFile archive(w(home.file("skin.zip")));
    // Lookup ignores case and takes a backslash for a slash: this matches the stored name
    // pics/a.png.
    EXPECT_TRUE(archive.find(L"pics\\A.PNG"));
    EXPECT_EQ(archive.size(), 12);
    char buffer[10];
    EXPECT_EQ(archive.read(buffer, 8), 8);
    EXPECT_EQ(archive.read(buffer, 10), 4) << "only what is left of the entry";
    EXPECT_EQ(std::string(buffer, 4), "89AB");
    EXPECT_EQ(archive.read(buffer, 10), 0);
    ASSERT_TRUE(archive.seek(5));
    EXPECT_EQ(archive.position(), 5);
    EXPECT_EQ(archive.read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '5');
    // skin.skin was added before pics/a.png, so this find has to reach an entry behind the current
    // one.
    EXPECT_TRUE(archive.find(L"skin.skin"));
    EXPECT_EQ(read_all(archive), "compiled skin bytes");
    EXPECT_TRUE(archive.find(L"EMPTY.TXT"));
    EXPECT_EQ(archive.size(), 0);
    EXPECT_EQ(archive.read(buffer, 10), 0);
    EXPECT_FALSE(archive.find(L"pics/b.png"));
    // The walk in order, checked against unzip's own listing.
    ASSERT_TRUE(archive.seek(0));
    // A new reader starts its walk at the first entry; `archive` has already been moved by its
    // lookups.
    liba::ZipFile walker(w(home.file("skin.zip")));
    std::string names;
    for (std::wstring name = walker.next_entry(); !name.empty(); name = walker.next_entry()) {
        names += device::encode_ansi(name) + "\n";
        EXPECT_EQ(
            walker.size(),
            static_cast<int64_t>(std::filesystem::file_size(home.file("src/" + device::encode_ansi(name)))));
    }
    if (!testing_support::find_tool("unzip").empty()) {
        EXPECT_EQ(names, testing_support::run_tool({"unzip", "-Z1", home.file("skin.zip")}).output);
    }
}

TEST_F(ZipArchive, ADeflatedEntryEndsTheWalk) {
    // Each call adds to the same archive, which gives the order stored, deflated, stored. The 5000
    // equal characters of big.txt make sure that -9 really deflates it.
    ASSERT_TRUE(zip(home.file("src"), {"-0", "../mixed.zip", "skin.skin"}));
    ASSERT_TRUE(zip(home.file("src"), {"-9", "../mixed.zip", "big.txt"}));
    ASSERT_TRUE(zip(home.file("src"), {"-0", "../mixed.zip", "last.txt"}));
    liba::ZipFile archive(w(home.file("mixed.zip")));
    EXPECT_TRUE(archive.find(L"skin.skin"));
    EXPECT_FALSE(archive.find(L"big.txt"));
    EXPECT_FALSE(archive.find(L"last.txt")) << "the walk must stop at the deflated entry";
}

TEST_F(ZipArchive, StreamedEntriesAreRefused) {
    // From a pipe, zip cannot know the size in advance: the header carries 0xFFFFFFFF for both sizes and
    // the real ones sit in a zip64 field. Taken at its word the entry would run far past the archive.
    const auto out = testing_support::run_tool(
        {"sh", "-c", "cd \"$0\" && printf 'streamed bytes' | zip -q -0 - - > ../streamed.zip",
         home.file("src")});
    ASSERT_EQ(out.exit_code, 0);
    liba::ZipFile archive(w(home.file("streamed.zip")));
    EXPECT_FALSE(archive.find(L"-"));
    // A refused entry must not become current, or its false size would show here.
    EXPECT_EQ(archive.size(), 0);
}

TEST(ZipFile, MissingAndEmptyArchivesFindNothing) {
    TestHome home;
    TestHome::write(home.file("empty.zip"), "");
    for (const std::string name : {"missing.zip", "empty.zip"}) {
        liba::ZipFile archive(w(home.file(name)));
        EXPECT_FALSE(archive.find(L"skin.skin")) << name;
        EXPECT_EQ(archive.next_entry(), L"") << name;
        EXPECT_EQ(archive.size(), 0);
        char c;
        EXPECT_EQ(archive.read(&c, 1), 0);
        EXPECT_EQ(archive.write("x", 1), 0);
    }
}

// A local header by hand, for archives no tool would write.
std::string local_header(const std::string& name, uint32_t compressed, uint32_t size, uint16_t method = 0,
                         uint16_t flags = 0, uint16_t extra = 0) {
    // The fixed part is 30 bytes, then the name. `extra` is only the announced length: no such
    // bytes are appended, so a nonzero value points past what is there.
    std::string h;
    auto put16 = [&](uint16_t v) {
        h += static_cast<char>(v & 0xFF);
        h += static_cast<char>(v >> 8);
    };
    // Low half first, low byte first within it: 0x04034b50 comes out as the bytes 50 4B 03 04.
    auto put32 = [&](uint32_t v) {
        put16(static_cast<uint16_t>(v & 0xFFFF));
        put16(static_cast<uint16_t>(v >> 16));
    };
    put32(0x04034b50);
    put16(10);
    put16(flags);
    put16(method);
    put32(0);  // time and date
    put32(0);  // CRC, not looked at
    put32(compressed);
    put32(size);
    put16(static_cast<uint16_t>(name.size()));
    put16(extra);
    return h + name;
}

TEST(ZipFile, CraftedArchivesGiveErrorsNeverBytesFromOutside) {
    TestHome home;
    // "name past the end" keeps 28 bytes, name length 1 included, and fills the last two with FF,
    // so the file stops at byte 30, where the name should begin. In the "second entry" cases the
    // walk must step over 30 + 1 + 1 = 32 bytes to reach the next header. "zero in the name" shows
    // that a name ends at its first zero byte: the six stored bytes are found as "a".
    const struct {
        const char* what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"well formed", local_header("a", 3, 3) + "abc", true},
        {"size past the end", local_header("a", 1000, 1000) + "abc", false},
        {"size near 4 GiB", local_header("a", 0xFFFFFFFF, 0xFFFFFFFF) + "abc", false},
        {"name past the end", local_header("a", 0, 0).substr(0, 28) + "\xFF\xFF", false},
        {"extra field past the end", local_header("a", 0, 0, 0, 0, 5000), false},
        {"encrypted", local_header("a", 3, 3, 0, 1) + "abc", false},
        {"method not stored", local_header("a", 3, 3, 8) + "abc", false},
        {"data descriptor", local_header("a", 0, 0, 0, 8) + "abc", false},
        {"truncated header", local_header("a", 3, 3).substr(0, 20), false},
        {"second entry broken", local_header("x", 1, 1) + "1" + local_header("a", 99, 99) + "abc", false},
        {"second entry found", local_header("x", 1, 1) + "1" + local_header("a", 3, 3) + "abc", true},
        {"zero in the name", local_header(std::string("a\0junk", 6), 3, 3) + "abc", true},
    };
    for (const auto& c : cases) {
        TestHome::write(home.file("crafted.zip"), c.bytes);
        liba::ZipFile archive(w(home.file("crafted.zip")));
        EXPECT_EQ(archive.find(L"a"), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(read_all(archive), "abc") << c.what;
        }
    }
}

TEST(ZipFile, SeeksAndSkipsStayInsideTheEntry) {
    TestHome home;
    TestHome::write(home.file("a.zip"), local_header("a", 4, 4) + "abcd" + local_header("b", 3, 3) + "XYZ");
    liba::ZipFile archive(w(home.file("a.zip")));
    ASSERT_TRUE(archive.find(L"a"));
    char buffer[16] = {};
    // A refused seek leaves the position alone, while seeking to 4, exactly the end, is allowed
    // and leaves nothing to read.
    EXPECT_FALSE(archive.seek(5)) << "past the entry";
    EXPECT_FALSE(archive.seek(-1));
    EXPECT_EQ(archive.position(), 0);
    EXPECT_TRUE(archive.seek(4));
    EXPECT_EQ(archive.read(buffer, 16), 0) << "the next entry's bytes are not this entry's";
    // skip returns the signed distance really moved, cut at the entry's edges: from 4, -100 gives
    // -4, then +100 gives 4. The later -2 from the end lands on 2, leaving "cd".
    EXPECT_EQ(archive.skip(-100), -4);
    EXPECT_EQ(archive.position(), 0);
    EXPECT_EQ(archive.skip(100), 4);
    EXPECT_EQ(archive.skip(1), 0);
    EXPECT_EQ(archive.skip(-2), -2);
    EXPECT_EQ(archive.read(buffer, 16), 2);
    EXPECT_EQ(std::string(buffer, 2), "cd");
    EXPECT_EQ(archive.read(buffer, -7), 0);
    // 30 header bytes plus the one-byte name put the data of "a" at 31.
    EXPECT_EQ(archive.entry_data_offset(), 31);
    // The archive's file position was moved by the walk to "b"; reads of "a" must not follow it.
    ASSERT_TRUE(archive.find(L"a"));
    archive.next_entry();  // "b" is current now
    EXPECT_EQ(read_all(archive), "XYZ");
}

TEST(ZipFile, RememberedWalksAnswerAsAFreshWalkWould) {
    TestHome home;
    std::string bytes;
    for (const char* name : {"a", "b", "dir/", "dir/c", "d"}) {
        // "dir/", "dir/c" and "d" all hold "d!", so contents alone cannot tell them apart; their
        // data offsets, 100, 137 and 170, do.
        bytes += local_header(name, 2, 2) + std::string(name).substr(0, 1) + "!";
    }
    bytes += local_header("deflated", 2, 9, 8) + "xx" + local_header("hidden", 1, 1) + "h";
    TestHome::write(home.file("many.zip"), bytes);
    liba::ZipFile reused(w(home.file("many.zip")));
    // The order mixes jumps forward and back, misses and a repeated name, so `reused` meets each
    // lookup in a different state while `fresh` starts from the beginning.
    for (const wchar_t* name :
         {L"d", L"a", L"DIR\\C", L"missing", L"b", L"hidden", L"dir", L"d", L"deflated"}) {
        liba::ZipFile fresh(w(home.file("many.zip")));
        const bool found = fresh.find(name);
        EXPECT_EQ(reused.find(name), found) << name;
        // Same entry current afterwards (after a miss: the last one walked), and the walk goes on alike.
        EXPECT_EQ(reused.entry_data_offset(), fresh.entry_data_offset()) << name;
        EXPECT_EQ(read_all(reused), read_all(fresh)) << name;
        // This also moves `reused` on, so its next find starts from wherever that step left it.
        EXPECT_EQ(reused.next_entry(), fresh.next_entry()) << name;
    }
    // The loop only compares the two readers; this fixes the actual answer for an entry that
    // neither may reach.
    EXPECT_FALSE(reused.find(L"hidden")) << "behind the deflated entry";
}

}  // namespace
