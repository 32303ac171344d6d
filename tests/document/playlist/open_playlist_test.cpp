/*
 * Checks that open_playlist() picks the list class from the content of a file and returns null
 * when no format fits. The path helpers are tested next to it, because the paths inside a list
 * have to be brought to local form and joined to the list's own folder before they lead to a file.
 * The last test pins the defaults that the format tests build on.
 */
#include "document/playlist/open_playlist.h"

#include <gtest/gtest.h>

#include "document/playlist/playlist_paths.h"
#include "tests/document/playlist/playlist_files.h"

namespace {

using testing_support::PlaylistFolder;
using testing_support::utf16le_file;

TEST(OpenPlaylist, TheContentDecidesTheFormat) {
    // The file is called list.m3u in every case, so the extension cannot influence the result. A
    // Log root is mtr with the version multitracker and log otherwise. An ASX file with a DOCTYPE
    // is refused, although its entry would be complete once the entity is replaced.
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* format;  // null: refused
    } cases[] = {
        {"m3u", "#EXTM3U\n#EXTINF:1,\na.wav\n", L"M3U"},
        {"utf-16 m3u", utf16le_file(L"#EXTM3U\n"), L"M3U"},
        {"asx in an m3u file", "<ASX version='3.0'><ENTRY><REF HREF='a.wav'/></ENTRY></ASX>", L"ASX"},
        {"mtr log", "<?xml version='1.0'?><Log version='multitracker'/>", L"mtr"},
        {"log", "<Log><LogEvent><FileName>a.wav</FileName></LogEvent></Log>", L"log"},
        {"log with another version", "<Log version='2'/>", L"log"},
        {"empty", "", nullptr},
        {"text", "just some text\n", nullptr},
        {"other xml", "<Settings/>", nullptr},
        {"dtd", "<!DOCTYPE ASX [<!ENTITY e 'x'>]><ASX><ENTRY><REF HREF='&e;'/></ENTRY></ASX>", nullptr},
        {"binary", std::string("RIFF\0\0\0\0WAVE", 12), nullptr},
    };
    PlaylistFolder folder;
    for (const auto& c : cases) {
        const auto list = playlist::open_playlist(folder.write("list.m3u", c.bytes));
        if (c.format == nullptr) {
            EXPECT_EQ(list, nullptr) << c.name;
        } else {
            ASSERT_NE(list, nullptr) << c.name;
            EXPECT_TRUE(list->is_loaded());
            EXPECT_EQ(list->format_name(), c.format) << c.name;
        }
    }
    EXPECT_EQ(playlist::open_playlist(folder.wfile("missing.m3u")), nullptr);
    // A folder in place of a file gives null as well.
    EXPECT_EQ(playlist::open_playlist(folder.wfolder()), nullptr);
}

TEST(OpenPlaylist, ItemPathsResolveAgainstTheListsFolder) {
    // The join is purely textual, so ".." stays in the result. A drive path counts as absolute,
    // and a list named without a folder leaves the item path as it is.
    const struct {
        const wchar_t* list;
        const wchar_t* item;
        const wchar_t* resolved;
    } cases[] = {
        {L"/music/lists/a.m3u", L"b.mp3", L"/music/lists/b.mp3"},
        {L"/music/lists/a.m3u", L"../x/b.mp3", L"/music/lists/../x/b.mp3"},
        {L"/music/lists/a.m3u", L"/abs/b.mp3", L"/abs/b.mp3"},
        {L"/music/lists/a.m3u", L"http://host/s.mp3", L"http://host/s.mp3"},
        {L"/music/lists/a.m3u", L"C:/Music/b.mp3", L"C:/Music/b.mp3"},
        {L"a.m3u", L"b.mp3", L"b.mp3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playlist::resolved_item_path(c.list, c.item), c.resolved) << c.item;
    }
    EXPECT_EQ(playlist::path_from_list(L"Music\\a.mp3"), L"Music/a.mp3");
    // In a URL the backslash may belong to the address, so it is not turned into a slash.
    EXPECT_EQ(playlist::path_from_list(L"mms://h/a\\b"), L"mms://h/a\\b");
    // A drive letter with its colon is not a scheme, nor is text with a space before "://".
    EXPECT_FALSE(playlist::is_url(L"C:/x"));
    EXPECT_FALSE(playlist::is_url(L"a b://x"));
}

TEST(PlaylistItem, DefaultsAndDeepCopies) {
    PlaylistItem item;
    EXPECT_EQ(item.duration, -1.0);
    EXPECT_EQ(item.number, -1);
    item.metadata[L"title"] = L"a";
    PlaylistItem copy = item;
    copy.metadata[L"title"] = L"b";
    EXPECT_EQ(item.metadata[L"title"], L"a");

    // Two clock readings bracket the creation of the header. The negated comparisons let equal
    // times pass, as the calls may fall on the same clock value.
    const DateTime before = DateTime::now();
    const playlist::List::Header header;
    EXPECT_EQ(header.name, L"new playlist");
    EXPECT_EQ(header.id, L"-1");
    EXPECT_FALSE(header.created < before);
    EXPECT_FALSE(header.created > DateTime::now());
}

}  // namespace
