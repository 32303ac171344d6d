/*
 * Covers how ListMultiTracker turns the times of a Log file into offsets between items, and how it
 * writes them back. The file holds milliseconds, with absolute start times or a StartNext value,
 * while an item holds seconds relative to the end of the one before it. Small builders assemble
 * the XML for the reading tests. The round trip starts from items instead, and then looks at the
 * raw elements with an outside XML parser.
 */
#include "document/playlist/list_multi_tracker.h"

#include <gtest/gtest.h>

#include "tests/document/playlist/playlist_files.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::PlaylistFolder;

// Wraps the events in a root the reader accepts. StartTime in the root is the creation time of the
// list, read back below as hour 9 and minute 5.
std::string mtr_of(const std::string& events) {
    return "<Log version='multitracker' HeaderID='42' Name='Morning' StartTime='2008 03 07 09 05 00'>" +
           events + "</Log>";
}

// An empty argument leaves its element out, while a single space still writes the element with
// blank content; the table below relies on that difference.
std::string event(const std::string& start_time, const std::string& start_next, const std::string& length) {
    std::string e = "<LogEvent><MediaLocation>a.wav</MediaLocation>";
    if (!length.empty()) {
        e += "<MediaLength>" + length + "</MediaLength>";
    }
    if (!start_next.empty()) {
        e += "<StartNext>" + start_next + "</StartNext>";
    }
    if (!start_time.empty()) {
        e += "<StartTime>" + start_time + "</StartTime>";
    }
    return e + "</LogEvent>";
}

std::vector<double> offsets(const playlist::List& list) {
    std::vector<double> result;
    for (const PlaylistItem& i : list.items()) {
        result.push_back(i.start_offset);
    }
    return result;
}

TEST(ListMultiTracker, PlacesEventsByStartTimeOrStartNext) {
    // In "start times" the second event begins at 600 ms and the first ends at 0 + 500, which
    // gives 0.1 s; the third gives 1500 - (600 + 800) = 100 ms, again 0.1 s. StartNext counts the
    // other way, so 2000 becomes -2.0, and it is used when the start time is missing, blank or
    // negative. In "neither" the untimed event does not move the reference on to 2000 ms: the
    // third is measured from 1000 ms and lands at 0.5.
    const struct {
        const char* name;
        std::string events;
        std::vector<double> offsets;
    } cases[] = {
        {"start times",
         event("0", "", "500") + event("600", "", "800") + event("1500", "", "100"),
         {0.0, 0.1, 0.1}},
        {"start next", event("", "2000", "1000") + event("-5", "500", "1000"), {-2.0, -0.5}},
        {"neither", event("0", "", "1000") + event("", "", "1000") + event("1500", "", "0"), {0.0, 0.0, 0.5}},
        {"blank start time", event(" ", "1000", "0"), {-1.0}},
    };
    PlaylistFolder folder;
    for (const auto& c : cases) {
        const playlist::ListMultiTracker list(folder.write("a.mtr", mtr_of(c.events)));
        ASSERT_TRUE(list.is_loaded()) << c.name;
        const std::vector<double> got = offsets(list);
        // Stops here on a wrong count, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), c.offsets.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.offsets[i], 1e-9) << c.name << " " << i;
        }
    }
}

TEST(ListMultiTracker, OnlyTheMultitrackerVersionCounts) {
    PlaylistFolder folder;
    // The version value is compared with its letter case, so MultiTracker is refused like a
    // missing or empty one.
    for (const char* other :
         {"<Log/>", "<Log version='MultiTracker'/>", "<Log version=''/>", "<ASX/>", "no"}) {
        EXPECT_FALSE(playlist::ListMultiTracker(folder.write("a.mtr", other)).is_loaded()) << other;
    }
    const playlist::ListMultiTracker list(folder.write("a.mtr", mtr_of("")));
    EXPECT_TRUE(list.is_loaded());
    EXPECT_EQ(list.header().id, L"42");
    EXPECT_EQ(list.header().name, L"Morning");
    EXPECT_EQ(list.header().created.hour(), 9);
    EXPECT_EQ(list.header().created.minute(), 5);
}

TEST(ListMultiTracker, ASavedListReadsBack) {
    PlaylistFolder folder;
    playlist::ListMultiTracker list;
    EXPECT_EQ(list.header().name, L"new playlist");
    EXPECT_EQ(list.header().id, L"-1");
    list.header().name = L"Evening";
    const char* keys[] = {"title",        "artist", "MediaID",  "MediaType",  "DetailRefID",
                          "MediaComment", "Status", "Override", "RelaxEarly", "RelaxLate"};
    // The three items differ on purpose: the first has no number, the second has a negative offset
    // and all the metadata, and the third has no known length. The times are whole milliseconds
    // that a double holds exactly, so the comparison below can be exact.
    for (int i = 0; i < 3; ++i) {
        PlaylistItem item;
        item.path = L"/music/" + std::to_wstring(i) + L".mp3";
        item.duration = i == 2 ? -1.0 : 1.5 + i;
        item.clip_begin = 0.25;
        item.fade_in_length = 0.5;
        item.fade_out_length = 0.75;
        item.clip_end = 1.25;
        item.start_offset = i == 1 ? -0.5 : 0.125;
        item.number = i == 0 ? -1 : i;
        if (i == 1) {
            for (const char* key : keys) {
                // Widens the key character by character, which is enough because the keys are
                // plain ASCII.
                item.metadata[std::wstring(key, key + std::char_traits<char>::length(key))] = L"v";
            }
        }
        list.items().push_back(item);
    }
    ASSERT_TRUE(list.save(folder.wfile("a.mtr")));

    const playlist::ListMultiTracker back(folder.wfile("a.mtr"));
    ASSERT_TRUE(back.is_loaded());
    EXPECT_EQ(back.header().name, L"Evening");
    EXPECT_EQ(back.header().id, L"-1");
    // The two creation times are compared through their text form.
    std::string created, created_back;
    list.header().created.to_text(created);
    back.header().created.to_text(created_back);
    EXPECT_EQ(created_back, created);
    ASSERT_EQ(back.items().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        PlaylistItem expected = list.items()[i];
        for (const char* key : keys) {
            // The reader fills in all ten keys, with empty text where the item had none.
            // try_emplace adds the missing ones and leaves the "v" values of the second item
            // alone.
            expected.metadata.try_emplace(std::wstring(key, key + std::char_traits<char>::length(key)), L"");
        }
        EXPECT_EQ(back.items()[i], expected) << i;
    }

    TLX_REQUIRE_TOOL("xmllint");
    const std::string file = folder.file("a.mtr");
    EXPECT_EQ(testing_support::run_tool({"xmllint", "--noout", file}).exit_code, 0);
    EXPECT_EQ(testing_support::xpath(file, "string(/Log/@version)"), "multitracker");
    EXPECT_EQ(testing_support::xpath(file, "string(/Log/LogEvent[3]/MediaLength)"), "-1000");
    // StartNext is the offset with its sign turned, in milliseconds: -0.5 s is written as 500, and
    // the 0.125 s of the first item as -125.
    EXPECT_EQ(testing_support::xpath(file, "string(/Log/LogEvent[2]/StartNext)"), "500");
    EXPECT_EQ(testing_support::xpath(file, "string(/Log/LogEvent[1]/StartNext)"), "-125");
    // This item has no metadata and still gets the full set of elements, which is why empty values
    // come back above.
    EXPECT_EQ(testing_support::xpath(file, "count(/Log/LogEvent[1]/*)"), "19");
    EXPECT_FALSE(list.save(folder.wfile("no/such/folder/a.mtr")));
}

}  // namespace
