/*
 * Checks a bookmark list that keeps its marks sorted by position, and beside them a play list with
 * an order of its own that refers to those marks. The first tests build lists in memory and check
 * that adding marks keeps both orders right and gives the expected range lengths. The last ones
 * take the list through its XML file, where the order of the elements carries the play order, and
 * read damaged or missing input.
 */
#include "document/bookmarks/bookmark_list.h"

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TempDir;
using testing_support::TestHome;

std::vector<int32_t> positions(const BookmarkList& list) {
    std::vector<int32_t> result;
    for (const Bookmark& m : list.marks) {
        result.push_back(m.position);
    }
    return result;
}

// Goes through the play list and not the sorted marks, so the result shows the playing order and
// that each entry still leads to its mark.
std::vector<int32_t> play_positions(const BookmarkList& list) {
    std::vector<int32_t> result;
    for (int j = 0; j < list.play_count(); ++j) {
        result.push_back(list.play_mark(j).position);
    }
    return result;
}

// Marks are added through `insert`; those with `play` set join the play list in the order given.
BookmarkList list_of(std::initializer_list<std::pair<int32_t, bool>> marks) {
    BookmarkList list;
    // Insertion sorts the marks, so the order of the pairs matters only for the play list.
    for (const auto& [position, play] : marks) {
        list.insert(position, L"m", play);
    }
    return list;
}

TEST(BookmarkList, InsertKeepsMarksSortedAndPlayEntriesPointing) {
    BookmarkList list = list_of({{100, true}, {300, true}});
    EXPECT_EQ(list.insert(200, L"b", false), 1);
    // The mark at 50 moves all others up by one: 200 goes from index 1 to 2, and the play entries
    // must follow their marks.
    EXPECT_EQ(list.insert(50, L"a", false), 0);
    EXPECT_EQ(positions(list), (std::vector<int32_t>{50, 100, 200, 300}));
    EXPECT_EQ(play_positions(list), (std::vector<int32_t>{100, 300}));
    const BookmarkList before = list;
    // A position already taken gives back the index of the mark there and changes nothing; the new
    // name and the play flag are dropped.
    EXPECT_EQ(list.insert(200, L"other", true), 2);
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.mark(2).name, L"b");
}

TEST(BookmarkList, AddMarkSplitsAPlayedRange) {
    // A mark inside a played range joins the play list right after that range's mark, so the same
    // audio still plays: 50 between 0 and 100 gives 0, 50. At 150 it falls in the range of 100,
    // which is not played, and stays out.
    const struct {
        BookmarkList before;
        int32_t position;
        int index;
        std::vector<int32_t> play;
    } cases[] = {
        {list_of({{0, true}, {100, false}}), 50, 1, {0, 50}},
        {list_of({{0, false}, {100, false}}), 50, 1, {}},
        {list_of({{0, true}, {100, false}}), 150, 2, {0}},
        {list_of({{100, true}, {0, true}}), 50, 1, {100, 0, 50}},
        {list_of({{0, true}}), 0, 0, {0}},
        {BookmarkList(), 10, 0, {}},
    };
    for (const auto& c : cases) {
        BookmarkList list = c.before;
        EXPECT_EQ(list.add_mark(c.position, L"new"), c.index);
        EXPECT_EQ(play_positions(list), c.play) << c.position;
        for (int j = 0; j < list.play_count(); ++j) {
            // A play index of -1 marks a bookmark that is not in the play list.
            EXPECT_NE(list.play_mark(j).play_index, -1);
        }
    }
}

TEST(BookmarkList, RangesRunToTheNextMarkOrTheEnd) {
    // Sorted, the marks are 0, 100 and 400, so with an end of 1000 the ranges are 100, 300 and 600
    // long. The play list keeps 400 before 100, which gives 600, then 300.
    const BookmarkList list = list_of({{0, false}, {400, true}, {100, true}});
    EXPECT_EQ(list.range_length(0, 1000), 100);
    EXPECT_EQ(list.range_length(1, 1000), 300);
    EXPECT_EQ(list.range_length(2, 1000), 600);
    EXPECT_EQ(list.play_range_length(0, 1000), 600);
    EXPECT_EQ(list.play_range_length(1, 1000), 300);
}

TEST(BookmarkList, InsertMarksShiftsWhatFollows) {
    BookmarkList list = list_of({{500, false}, {1000, false}, {1500, true}});
    // The new marks count from the insertion point: 0 and 200 become 1000 and 1200. The mark at
    // 1500 moves by 500 to 2000, while the one at 1000 stays and comes before the new mark there.
    list.insert_marks(1000, 500, {Bookmark(L"r0", 0, -1), Bookmark(L"r1", 200, -1)});
    EXPECT_EQ(positions(list), (std::vector<int32_t>{500, 1000, 1000, 1200, 2000}));
    EXPECT_EQ(list.mark(1).name, L"m");
    EXPECT_EQ(play_positions(list), (std::vector<int32_t>{2000}));
}

TEST(BookmarkListDeathTest, IndicesOutOfRangeAreFatal) {
    // In this style the child process runs the test program afresh and does not go on from a fork,
    // which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const BookmarkList list = list_of({{0, false}});
    EXPECT_DEATH(list.mark(1), "out of range");
    EXPECT_DEATH(list.play_mark(0), "out of range");
}

TEST(BookmarkFile, PlayOrderSurvivesAndPlayMarksComeFirst) {
    TempDir dir;
    const std::wstring path = device::decode_file_name(dir.file("a.wav.bm"));
    TestHome::write(
        dir.file("a.wav.bm"),
        "<Bookmarks><Bookmark Name='c' Position='300' Play='true'/>"
        "<Bookmark Name='x' Position='50' Play='false'/><Bookmark Name='a' Position='100' Play='true'/>"
        "<Bookmark Name='b' Position='200' Play='true'/></Bookmarks>");
    BookmarkList list(path);
    EXPECT_EQ(positions(list), (std::vector<int32_t>{50, 100, 200, 300}));
    // The play order is the order of the played elements in the file, whatever their positions.
    EXPECT_EQ(play_positions(list), (std::vector<int32_t>{300, 100, 200}));
    ASSERT_TRUE(list.save(path));
    EXPECT_EQ(BookmarkList(path), list);

    TLX_REQUIRE_TOOL("xmllint");
    const auto xpath = [&](const std::string& expression) {
        std::string out =
            testing_support::run_tool({"xmllint", "--xpath", expression, dir.file("a.wav.bm")}).output;
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    };
    // Saving writes the played marks first, in play order, then the rest: 300, 100, 200, and last
    // the unplayed 50.
    EXPECT_EQ(xpath("string(/Bookmarks/Bookmark[1]/@Position)"), "300");
    EXPECT_EQ(xpath("string(/Bookmarks/Bookmark[3]/@Name)"), "b");
    EXPECT_EQ(xpath("string(/Bookmarks/Bookmark[4]/@Play)"), "false");
}

// Only "Bookmark" elements are marks: a comment or another element is not a mark at 0.
TEST(BookmarkFile, ReadingIsForgivingAndSkipsOtherNodes) {
    TempDir dir;
    const std::wstring path = device::decode_file_name(dir.file("a.bm"));
    TestHome::write(dir.file("a.bm"),
                    "<Bookmarks>\n  <!-- made by hand -->\n  <Bookmark Name='n' Position='abc' Play='yes'/>\n"
                    "  <Other Position='5'/>\n  <Bookmark Position='7'/>\n</Bookmarks>");
    const BookmarkList list(path);
    ASSERT_EQ(list.mark_count(), 2);
    // A position that is no number reads as 0, and "yes" does not count as "true", so the mark is
    // kept but not played.
    EXPECT_EQ(list.mark(0), Bookmark(L"n", 0, -1));
    EXPECT_EQ(list.mark(1), Bookmark(L"", 7, -1));
    EXPECT_EQ(list.play_count(), 0);
    EXPECT_EQ(BookmarkList(device::decode_file_name(dir.file("missing.bm"))).mark_count(), 0);

    // An empty list still replaces the old file and leaves a root element without marks.
    ASSERT_TRUE(BookmarkList().save(path));
    EXPECT_NE(TestHome::read(dir.file("a.bm")).find("<Bookmarks />"), std::string::npos);
}

}  // namespace
