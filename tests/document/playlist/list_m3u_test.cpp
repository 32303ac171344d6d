/*
 * Fixes the exact bytes ListM3U writes and the narrow shape it accepts when reading. Writing
 * produces UTF-16 with line feeds, while reading also takes UTF-8, Windows-1252 and other line
 * ends. An accepted file is a header followed by pairs of lines, an #EXTINF line and then a path;
 * one line out of place refuses the whole file, and refusal() then holds the reason. The last test
 * covers save(), which must leave the existing file alone when a path cannot be written as one
 * line.
 */
#include "document/playlist/list_m3u.h"

#include <gtest/gtest.h>

#include "tests/document/playlist/playlist_files.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::PlaylistFolder;
using testing_support::utf16le_file;

// Builds an item with path and duration set and the other fields at their defaults, so that whole
// items can be compared with ==.
PlaylistItem item(const std::wstring& path, double duration) {
    PlaylistItem i;
    i.path = path;
    i.duration = duration;
    return i;
}

TEST(ListM3U, WritesUtf16WithLineFeeds) {
    PlaylistFolder folder;
    playlist::ListM3U list;
    EXPECT_FALSE(list.is_loaded());
    // Durations are cut toward zero to whole seconds: 12.9 becomes 12 and -0.5 becomes 0. Rounding
    // down would turn -0.5 into -1, which reads back as an unknown length.
    list.items() = {item(L"memo.wav", 12.9), item(L"/music/ünï.mp3", -1.0), item(L"b.ogg", -0.5)};
    list.items()[0].metadata[L"title"] = L"not stored";
    ASSERT_TRUE(list.save(folder.wfile("a.m3u")));
    // The text after the comma stays empty although the first item has a title.
    EXPECT_EQ(
        folder.read("a.m3u"),
        utf16le_file(L"#EXTM3U\n#EXTINF:12,\nmemo.wav\n#EXTINF:-1,\n/music/ünï.mp3\n#EXTINF:0,\nb.ogg\n"));

    const playlist::ListM3U back(folder.wfile("a.m3u"));
    ASSERT_TRUE(back.is_loaded());
    EXPECT_EQ(back.items(), (std::vector<PlaylistItem>{item(L"memo.wav", 12.0), item(L"/music/ünï.mp3", -1.0),
                                                       item(L"b.ogg", 0.0)}));

    // iconv decodes the file without help from ListM3U, which checks the encoding apart from the
    // reader's own view of it.
    TLX_REQUIRE_TOOL("iconv");
    const auto converted =
        testing_support::run_tool({"iconv", "-f", "UTF-16", "-t", "UTF-8", folder.file("a.m3u")});
    EXPECT_EQ(converted.exit_code, 0);
    EXPECT_EQ(converted.output,
              "#EXTM3U\n#EXTINF:12,\nmemo.wav\n#EXTINF:-1,\n/music/ünï.mp3\n#EXTINF:0,\nb.ogg\n");
}

TEST(ListM3U, AnEmptyNewListIsJustTheHeader) {
    PlaylistFolder folder;
    // A list that was never loaded can still be saved, and the bare header it writes is a valid
    // file to load again.
    ASSERT_TRUE(playlist::ListM3U().save(folder.wfile("new.m3u")));
    EXPECT_EQ(folder.read("new.m3u"), utf16le_file(L"#EXTM3U\n"));
    EXPECT_TRUE(playlist::ListM3U(folder.wfile("new.m3u")).is_loaded());
}

// Files as bytes, and what the reader makes of them: loaded or not, and the items' paths and durations.
TEST(ListM3U, ReadsOnlyTheStrictShape) {
    // The duration has its own fallbacks: an empty one gives -1, text that is no number gives 0,
    // and 1e999, too large for a double, gives -1. A line feed followed by a carriage return
    // counts as one line end, otherwise the pairs would show up as blank lines. The final line end
    // may be missing, but an extra blank line is refused.
    const struct {
        const char* name;
        std::string bytes;
        bool loaded;
        std::vector<PlaylistItem> items;
    } cases[] = {
        {"header only", "#EXTM3U", true, {}},
        {"header and line end", "#EXTM3U\r\n", true, {}},
        {"fraction and title", "#EXTM3U\r\n#EXTINF:12.5,Some title\r\na.wav", true, {item(L"a.wav", 12.5)}},
        {"empty duration", "#EXTM3U\n#EXTINF:,x\na.wav\n", true, {item(L"a.wav", -1.0)}},
        {"no number", "#EXTM3U\n#EXTINF:abc,\na.wav\n", true, {item(L"a.wav", 0.0)}},
        {"huge number", "#EXTM3U\n#EXTINF:1e999,\na.wav\n", true, {item(L"a.wav", -1.0)}},
        {"LF CR pairs", "#EXTM3U\n\r#EXTINF:3,\n\ra.wav\n\r", true, {item(L"a.wav", 3.0)}},
        {"backslashes", "#EXTM3U\n#EXTINF:1,\nMusic\\Old\\a.mp3\n", true, {item(L"Music/Old/a.mp3", 1.0)}},
        {"URL kept", "#EXTM3U\n#EXTINF:1,\nhttp://h/a\\b\n", true, {item(L"http://h/a\\b", 1.0)}},
        {"Windows-1252 name", "#EXTM3U\n#EXTINF:1,\n\xE9t\xE9.mp3\n", true, {item(L"été.mp3", 1.0)}},
        {"UTF-8 name", "#EXTM3U\n#EXTINF:1,\n\xC3\xA9t\xC3\xA9.mp3\n", true, {item(L"été.mp3", 1.0)}},
        {"UTF-16", utf16le_file(L"#EXTM3U\r\n#EXTINF:7,T\r\nx/été.wav\r\n"), true, {item(L"x/été.wav", 7.0)}},
        {"blank line at the end", "#EXTM3U\n#EXTINF:1,\na.wav\n\n", false, {}},
        {"blank line between", "#EXTM3U\n\n#EXTINF:1,\na.wav\n", false, {}},
        {"comment", "#EXTM3U\n# comment\n#EXTINF:1,\na.wav\n", false, {}},
        {"path without info", "#EXTM3U\na.wav\n", false, {}},
        {"info without path", "#EXTM3U\n#EXTINF:1,\na.wav\n#EXTINF:2,\n", false, {}},
        {"empty path line", "#EXTM3U\n#EXTINF:1,\n\n#EXTINF:2,\nb.wav\n", false, {}},
        {"empty last path line", "#EXTM3U\r\n#EXTINF:1,\r\na.wav\r\n#EXTINF:2,\r\n\r\n", false, {}},
        {"no comma", "#EXTM3U\n#EXTINF:1\na.wav\n", false, {}},
        {"indented info", "#EXTM3U\n\t#EXTINF:1,\na.wav\n", false, {}},
        {"other prefix", "#EXTM3U\n#EXTINFO:1,\na.wav\n", false, {}},
        {"header and blank", "#EXTM3U \n", false, {}},
        {"lower-case header", "#extm3u\n", false, {}},
        {"UTF-8 mark", "\xEF\xBB\xBF#EXTM3U\n", false, {}},
        {"no header", "a.wav\n", false, {}},
        {"empty file", "", false, {}},
    };
    PlaylistFolder folder;
    for (const auto& c : cases) {
        const playlist::ListM3U list(folder.write("a.m3u", c.bytes));
        EXPECT_EQ(list.is_loaded(), c.loaded) << c.name;
        // A refused file leaves no items behind, not even the good entries before the fault: in
        // "info without path" a.wav is complete, yet the list stays empty.
        EXPECT_EQ(list.items(), c.items) << c.name;
        EXPECT_EQ(list.refusal().empty(), c.loaded) << c.name;
    }
    EXPECT_FALSE(playlist::ListM3U(folder.wfile("missing.m3u")).is_loaded());
    // An empty path is refused as such, on its own line.
    EXPECT_EQ(
        playlist::ListM3U(folder.write("a.m3u", "#EXTM3U\n#EXTINF:1,\n\n#EXTINF:2,\nb.wav\n")).refusal(),
        L"line 3: the path line is empty");
}

// A file name may hold a line break on Linux; written as it is, it would add entries of its own.
TEST(ListM3U, APathWithALineBreakIsNeverWritten) {
    PlaylistFolder folder;
    const std::wstring path = folder.write("a.m3u", "#EXTM3U\n#EXTINF:1,\nkeep.wav\n");
    // Written raw, the first path would read back as two entries, evil and /etc/passwd. The second
    // shows that a lone carriage return is refused too.
    for (const wchar_t* bad : {L"evil\n#EXTINF:1,\n/etc/passwd", L"a\rb.wav"}) {
        playlist::ListM3U list(path);
        list.items().push_back(item(bad, 1.0));
        EXPECT_FALSE(list.save(path));
        // One bad path stops the whole save, keep.wav included. The file was written here as plain
        // single bytes and save() writes UTF-16, so even a rewrite of the old entry alone would
        // change this comparison.
        EXPECT_EQ(folder.read("a.m3u"), "#EXTM3U\n#EXTINF:1,\nkeep.wav\n");
    }
    // With no items there is no bad path, so this failure comes from the folder that does not
    // exist.
    playlist::ListM3U list;
    EXPECT_FALSE(list.save(folder.wfile("no/such/folder/a.m3u")));
}

}  // namespace
