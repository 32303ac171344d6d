/*
 * Checks the conversion between the Log events of ListOfflineRadio and playlist items. The two
 * describe an item's end differently: the file says when the closing fade starts, while the item
 * says how much is cut off its end. An item's offset comes from the event before it, as that
 * event's clip end minus its CrossFade, so events cannot be converted one at a time. The tests go
 * through reading, writing, a full round trip and repeated saving, where rounding errors would add
 * up.
 */
#include "document/playlist/list_offline_radio.h"

#include <gtest/gtest.h>

#include "tests/document/playlist/playlist_files.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::PlaylistFolder;

std::string log_of(const std::string& events) {
    return "<Log>" + events + "</Log>";
}

TEST(ListOfflineRadio, ReadsTimesFadesAndCrossFades) {
    PlaylistFolder folder;
    // The elements stand in varying order, as with EndFadeDown before AudioLength in the third
    // event, so a value that depends on several of them can be worked out once the whole event is
    // read. The comment and the Other element add no items.
    const playlist::ListOfflineRadio list(folder.write(
        "a.log",
        log_of(
            "<LogEvent><FileName>a.wav</FileName><AudioLength>10000</AudioLength>"
            "<StartFadeUp>-1</StartFadeUp><StartFadeUpLength>-500</StartFadeUpLength>"
            "<EndFadeDownLength>1000</EndFadeDownLength><EndFadeDown>7000</EndFadeDown>"
            "<CrossFade>500</CrossFade><EntryType>Song</EntryType>"
            "<AudioInfo><Title>A</Title><Artist>B</Artist><Number>7</Number><Comment/></AudioInfo>"
            "</LogEvent>"
            "<!-- between -->"
            "<LogEvent><FileName>C:\\Music\\b.wav</FileName><AudioLength>250</AudioLength>"
            "<EndFadeDown>-1</EndFadeDown><StartFadeUp>200</StartFadeUp><CrossFade>0</CrossFade></LogEvent>"
            "<LogEvent><FileName>c.wav</FileName><EndFadeDown>100</EndFadeDown>"
            "<AudioLength> </AudioLength></LogEvent>"
            "<Other/>")));
    ASSERT_TRUE(list.is_loaded());
    ASSERT_EQ(list.items().size(), 3u);
    const PlaylistItem& a = list.items()[0];
    EXPECT_EQ(a.path, L"a.wav");
    EXPECT_DOUBLE_EQ(a.duration, 10.0);
    EXPECT_EQ(a.clip_begin, 0.0);
    // The file holds -500 here and -1 for the fade start; negative times are taken as 0.
    EXPECT_EQ(a.fade_in_length, 0.0);
    EXPECT_DOUBLE_EQ(a.fade_out_length, 1.0);
    EXPECT_DOUBLE_EQ(a.clip_end, 2.0);  // 10 - 7 - 1
    EXPECT_EQ(a.start_offset, 0.0);
    // Number arrives under MediaID and Comment under MediaComment. An empty Comment element still
    // creates its key, with empty text.
    EXPECT_EQ(a.metadata, (std::map<std::wstring, std::wstring>{{L"EntryType", L"Song"},
                                                                {L"title", L"A"},
                                                                {L"artist", L"B"},
                                                                {L"MediaID", L"7"},
                                                                {L"MediaComment", L""}}));
    const PlaylistItem& b = list.items()[1];
    EXPECT_EQ(b.path, L"C:/Music/b.wav");
    EXPECT_DOUBLE_EQ(b.duration, 0.25);
    EXPECT_DOUBLE_EQ(b.clip_begin, 0.2);
    // EndFadeDown is -1, which means no closing fade point. Put into the formula it would cut
    // something off the end, but the clip end stays 0.
    EXPECT_EQ(b.clip_end, 0.0);
    EXPECT_DOUBLE_EQ(b.start_offset, 1.5);  // the first clip end minus its cross-fade
    const PlaylistItem& c = list.items()[2];
    EXPECT_EQ(c.duration, -1.0);  // a blank length is no length
    EXPECT_EQ(c.clip_end, 0.0);   // -1 - 0.1 - 0 turns negative
    // The event before it has a clip end of 0 and a cross-fade of 0, so nothing shifts this item.
    EXPECT_EQ(c.start_offset, 0.0);
}

TEST(ListOfflineRadio, WritesTheDocumentedEvents) {
    PlaylistFolder folder;
    // The three items build on each other: the second brings a length and an offset, and the third
    // copies it and changes the overlap and the end, which makes the running start and the
    // cross-fades differ from event to event.
    playlist::ListOfflineRadio list;
    PlaylistItem first;
    first.path = L"a.wav";
    first.duration = 0.0;
    PlaylistItem second;
    second.path = L"b.wav";
    second.duration = 400.0;
    second.start_offset = 2.0;
    second.metadata[L"EntryType"] = L"Jingle";
    PlaylistItem third = second;
    third.path = L"c.wav";
    third.start_offset = -1.0;
    third.clip_end = 3.0;
    third.fade_out_length = 1.5;
    list.items() = {first, second, third};
    ASSERT_TRUE(list.save(folder.wfile("a.log")));

    TLX_REQUIRE_TOOL("xmllint");
    const std::string file = folder.file("a.log");
    EXPECT_EQ(testing_support::run_tool({"xmllint", "--noout", file}).exit_code, 0);
    const auto x = [&](const std::string& e) { return testing_support::xpath(file, e); };
    EXPECT_EQ(x("count(/Log/@*)"), "0");
    EXPECT_EQ(x("count(/Log/LogEvent)"), "3");
    EXPECT_EQ(x("string(/Log/LogEvent[1]/StartTime)"), "0");
    // The first item has no length, so the running start is still 0 for the second.
    EXPECT_EQ(x("string(/Log/LogEvent[2]/StartTime)"), "0");
    // 400 s later, less the overlap of 1 s: 399 s in 100 ns units, beyond 32 bits.
    EXPECT_EQ(x("string(/Log/LogEvent[3]/StartTime)"), "3990000000");
    // CrossFade is the clip end less the offset of the next item: 0 - 2.0 s gives -2000 ms. The
    // last event has no next item and gets 0 in spite of its clip end of 3 s.
    EXPECT_EQ(x("string(/Log/LogEvent[1]/CrossFade)"), "-2000");
    EXPECT_EQ(x("string(/Log/LogEvent[3]/CrossFade)"), "0");
    // The closing fade starts at 400 - 3 - 1.5 = 395.5 s, the reverse of the sum used on reading.
    EXPECT_EQ(x("string(/Log/LogEvent[3]/EndFadeDown)"), "395500");
    // EntryType is left out when the item has none, whereas AudioInfo gets its four children even
    // without metadata.
    EXPECT_EQ(x("count(/Log/LogEvent[1]/EntryType)"), "0");
    EXPECT_EQ(x("count(/Log/LogEvent[1]/AudioInfo/*)"), "4");
    EXPECT_EQ(x("string(/Log/LogEvent[2]/EntryType)"), "Jingle");
    // The order of the elements is pinned too: EntryType goes directly before AudioInfo, which
    // moves up to ninth place when there is no EntryType.
    EXPECT_EQ(x("name(/Log/LogEvent[1]/*[9])"), "AudioInfo");
    EXPECT_EQ(x("name(/Log/LogEvent[2]/*[9])"), "EntryType");
    EXPECT_EQ(x("string(/Log/LogEvent[1]/Track)"), "-1");
}

TEST(ListOfflineRadio, ASavedListReadsBack) {
    PlaylistFolder folder;
    playlist::ListOfflineRadio list;
    for (int i = 0; i < 3; ++i) {
        PlaylistItem item;
        item.path = L"item" + std::to_wstring(i) + L".wav";
        item.duration = 10.0 + i;
        item.clip_begin = 0.5;
        item.fade_in_length = 0.25;
        item.fade_out_length = 1.0;
        item.clip_end = 2.0;
        // The first item needs offset 0, since offsets are stored in the CrossFade of the event
        // before and it has none. For the second, 2.0 + 0.75 is written as 2750 ms and read back
        // as 2.0 - 2.75 = -0.75 s.
        item.start_offset = i == 0 ? 0.0 : -0.75 * i;
        item.metadata = {{L"title", L"T"}, {L"artist", L"A"}};
        if (i == 1) {
            item.metadata[L"EntryType"] = L"Song";
        }
        list.items().push_back(item);
    }
    ASSERT_TRUE(list.save(folder.wfile("a.log")));
    const playlist::ListOfflineRadio back(folder.wfile("a.log"));
    ASSERT_EQ(back.items().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        PlaylistItem expected = list.items()[i];
        // MediaID and MediaComment were not set, but their elements are written empty and so come
        // back as empty text. EntryType has no such entry, because a missing one stays missing.
        expected.metadata[L"MediaID"] = L"";
        expected.metadata[L"MediaComment"] = L"";
        EXPECT_EQ(back.items()[i], expected) << i;
    }
    EXPECT_FALSE(list.save(folder.wfile("no/such/folder/a.log")));
}

// Times kept in seconds from whole milliseconds (61000 - 0 - 50: 60.95 s) write back as the same
// milliseconds: saving the list again and again never moves a fade.
TEST(ListOfflineRadio, SavingAgainKeepsEveryMillisecond) {
    PlaylistFolder folder;
    // The times are chosen to have no exact binary form. The first clip end is 60.95 s, so the
    // second item starts at 60.95 - 0.3 = 60.65 s. Cutting instead of rounding on the way back to
    // milliseconds could lose one whenever the product falls just under the integer.
    folder.write("a.log",
                 log_of("<LogEvent><FileName>a.mp3</FileName><AudioLength>61000</AudioLength>"
                        "<StartFadeUp>100</StartFadeUp><StartFadeUpLength>200</StartFadeUpLength>"
                        "<EndFadeDownLength>-1</EndFadeDownLength><EndFadeDown>50</EndFadeDown>"
                        "<CrossFade>300</CrossFade><StartTime>0</StartTime></LogEvent>"
                        "<LogEvent><FileName>b.wav</FileName><AudioLength>1001</AudioLength>"
                        "<EndFadeDown>7</EndFadeDown><CrossFade>3</CrossFade></LogEvent>"
                        "<LogEvent><FileName>c.wav</FileName><AudioLength>10</AudioLength></LogEvent>"));
    // Loaded from the original file and left untouched, as the reference for the list that is
    // saved again and again.
    const playlist::ListOfflineRadio first(folder.wfile("a.log"));
    ASSERT_EQ(first.items().size(), 3u);
    playlist::ListOfflineRadio list(folder.wfile("a.log"));
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(list.save(folder.wfile("b.log")));
        // Continuing from the file just written lets errors add up: one millisecond lost per round
        // would be 5 ms at the end, far beyond the 1e-9 allowed below.
        list = playlist::ListOfflineRadio(folder.wfile("b.log"));
    }
    ASSERT_EQ(list.items().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(list.items()[i].clip_end, first.items()[i].clip_end, 1e-9);
        EXPECT_NEAR(list.items()[i].start_offset, first.items()[i].start_offset, 1e-9);
    }
}

}  // namespace
