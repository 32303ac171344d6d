/*
 * Sends small lists through ListASX in both directions: items saved to a file and loaded back, and
 * hand-written XML loaded to see what is kept, what is skipped and what is refused. Loading
 * happens in the constructor that takes a path, so the tests ask is_loaded() before they trust the
 * items. skipped_entries() links the two directions, because what a load had to leave out decides
 * whether save() may later write to that same path. PlaylistFolder supplies the files and their
 * paths.
 */
#include "document/playlist/list_asx.h"

#include <gtest/gtest.h>

#include "tests/document/playlist/playlist_files.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::PlaylistFolder;

TEST(ListASX, WritesEntriesAndReadsThemBack) {
    PlaylistFolder folder;
    playlist::ListASX list;
    PlaylistItem a;
    a.path = L"memo.wav";
    // The 3.0 does not survive the trip: the item reads back with the default -1.0, which stands
    // for an unknown length.
    a.duration = 3.0;  // not stored
    a.metadata = {{L"title", L"Memo & more"}, {L"artist", L"Me"}, {L"album", L"not stored"}};
    PlaylistItem b;
    b.path = L"/music/b.mp3";
    list.items() = {a, b};
    ASSERT_TRUE(list.save(folder.wfile("a.asx")));

    const playlist::ListASX back(folder.wfile("a.asx"));
    ASSERT_TRUE(back.is_loaded());
    ASSERT_EQ(back.items().size(), 2u);
    EXPECT_EQ(back.items()[0].path, L"memo.wav");
    EXPECT_EQ(back.items()[0].duration, -1.0);
    // Of the three keys set above, title and artist return and album is dropped. The ampersand has
    // to be escaped on writing and restored on reading.
    EXPECT_EQ(back.items()[0].metadata,
              (std::map<std::wstring, std::wstring>{{L"title", L"Memo & more"}, {L"artist", L"Me"}}));
    EXPECT_TRUE(back.items()[1].metadata.empty());

    // An outside XML parser reads the same file, so a mistake shared by the writer and the reader
    // would still show up.
    TLX_REQUIRE_TOOL("xmllint");
    const std::string file = folder.file("a.asx");
    EXPECT_EQ(testing_support::run_tool({"xmllint", "--noout", file}).exit_code, 0);
    EXPECT_EQ(testing_support::xpath(file, "string(/ASX/@version)"), "3.0");
    EXPECT_EQ(testing_support::xpath(file, "count(/ASX/ENTRY)"), "2");
    // This pins the position as well as the value: whatever element comes first in the entry must
    // carry the HREF.
    EXPECT_EQ(testing_support::xpath(file, "string(/ASX/ENTRY[1]/*[1]/@HREF)"), "memo.wav");
    EXPECT_EQ(testing_support::xpath(file, "string(/ASX/ENTRY[1]/TITLE)"), "Memo & more");
    EXPECT_EQ(testing_support::xpath(file, "string(/ASX/ENTRY[1]/PARAM[@name='artist']/@value)"), "Me");
    // An item without metadata is written with a single child, so no empty TITLE or PARAM elements
    // appear.
    EXPECT_EQ(testing_support::xpath(file, "count(/ASX/ENTRY[2]/*)"), "1");
}

// Other players write ASX in any letter case; read strictly, such a list loads empty and a later save
// would replace its entries.
TEST(ListASX, ReadsNamesInAnyCase) {
    // The expected paths stand in file order, with entries inside a REPEAT block taken once. An
    // entry that yields no path adds one to skipped, as does an ENTRYREF, while a TITLE or a
    // comment directly under the root adds nothing.
    const struct {
        const char* name;
        const char* xml;
        std::vector<std::wstring> paths;
        int skipped;
    } cases[] = {
        {"upper", "<ASX version='3.0'><ENTRY><REF HREF='a.wav'/></ENTRY></ASX>", {L"a.wav"}, 0},
        {"mixed",
         "<asx VERSION='3.0'><Entry><ref href='a\\b.wav'/></Entry><entry><Ref Href='c'/></entry></asx>",
         {L"a/b.wav", L"c"},
         0},
        {"repeat block",
         "<ASX><REPEAT><ENTRY><REF HREF='r'/></ENTRY></REPEAT><ENTRY><REF HREF='s'/></ENTRY></ASX>",
         {L"r", L"s"},
         0},
        {"no entries", "<ASX version='3.0'/>", {}, 0},
        {"entry without ref",
         "<ASX><ENTRY><TITLE>x</TITLE></ENTRY><ENTRY><REF HREF='b'/></ENTRY></ASX>",
         {L"b"},
         1},
        {"ref without href", "<ASX><ENTRY><REF/></ENTRY></ASX>", {}, 1},
        {"entry reference", "<ASX><ENTRYREF HREF='other.asx'/></ASX>", {}, 1},
        {"other children", "<ASX><TITLE>t</TITLE><!-- c --><ENTRY><REF HREF='a'/></ENTRY></ASX>", {L"a"}, 0},
    };
    PlaylistFolder folder;
    for (const auto& c : cases) {
        const playlist::ListASX list(folder.write("a.asx", c.xml));
        // Skipped entries do not make a load fail: a file whose sole entry is unusable still
        // counts as loaded, with no items.
        EXPECT_TRUE(list.is_loaded()) << c.name;
        std::vector<std::wstring> paths;
        for (const PlaylistItem& i : list.items()) {
            paths.push_back(i.path);
        }
        EXPECT_EQ(paths, c.paths) << c.name;
        EXPECT_EQ(list.skipped_entries(), c.skipped) << c.name;
    }
    // Ignoring case does not loosen the rest: empty text, an unclosed root, a longer root name and
    // another format are still refused.
    for (const char* not_asx : {"", "<ASX>", "<ASXX/>", "<Log/>", "#EXTM3U\n"}) {
        EXPECT_FALSE(playlist::ListASX(folder.write("b.asx", not_asx)).is_loaded()) << not_asx;
    }
}

TEST(ListASX, OnlyTheFirstParamCounts) {
    PlaylistFolder folder;
    // The first PARAM has a name but no value, and the complete one behind it is not used in its
    // place, so the metadata stays empty.
    const playlist::ListASX first_incomplete(folder.write(
        "a.asx",
        "<ASX><ENTRY><REF HREF='a'/><PARAM name='artist'/><PARAM name='x' value='y'/></ENTRY></ASX>"));
    EXPECT_TRUE(first_incomplete.items().at(0).metadata.empty());
    // Letter case is ignored for the names PARAM, NAME and VALUE, but the key itself is data and
    // stays Genre.
    const playlist::ListASX upper(folder.write(
        "b.asx",
        "<ASX><ENTRY><REF HREF='a'/><TITLE>T</TITLE><PARAM NAME='Genre' VALUE='Jazz'/></ENTRY></ASX>"));
    EXPECT_EQ(upper.items().at(0).metadata,
              (std::map<std::wstring, std::wstring>{{L"title", L"T"}, {L"Genre", L"Jazz"}}));
}

// A list that could not carry every entry of its file is not saved over that file: writing it back
// would drop those entries. Saving elsewhere is fine, and a failed write says so.
TEST(ListASX, NeverSavesOverEntriesItCouldNotRead) {
    PlaylistFolder folder;
    const std::string original = "<ASX><ENTRYREF HREF='other.asx'/><ENTRY><REF HREF='a'/></ENTRY></ASX>";
    const std::wstring path = folder.write("a.asx", original);
    playlist::ListASX list(path);
    ASSERT_EQ(list.skipped_entries(), 1);
    // Even an emptied list is refused, since the decision rests on what the load skipped and not
    // on the items held now.
    list.items().clear();
    EXPECT_FALSE(list.save(path));
    // The refusal has to come before the file is touched; opening it for writing first would
    // already have lost these bytes.
    EXPECT_EQ(folder.read("a.asx"), original);
    EXPECT_TRUE(list.save(folder.wfile("copy.asx")));
    EXPECT_FALSE(list.save(folder.wfile("no/such/folder/a.asx")));

    // Nothing was skipped in this file, so saving over the source is allowed.
    playlist::ListASX complete(folder.write("b.asx", "<ASX><ENTRY><REF HREF='a'/></ENTRY></ASX>"));
    EXPECT_TRUE(complete.save(folder.wfile("b.asx")));
}

}  // namespace
