// The rows of the bookmarks form: the time texts (with the hour for files of an hour or more) and the
// range lengths up to the next mark by position, whatever the rows' order.
#include "explorer/bookmarks/range_mark.h"

#include <gtest/gtest.h>

#include "tests/explorer/bookmarks/clock_reader.h"

namespace {

using explorer_testing::ClockReader;

TEST(MarkTimeText, MinutesSecondsHundredthsAndTheHourWhenAsked) {
    const struct {
        double seconds;
        bool hours;
        const wchar_t* text;
    } cases[] = {
        {0, false, L"00:00:00"},          {83.456, false, L"01:23:45"}, {3725.5, false, L"02:05:50"},
        {3723.5, true, L"1:02:03:50"},    {59.999, false, L"00:59:99"}, {0, true, L"0:00:00:00"},
        {36000.25, true, L"10:00:00:25"}, {-1, false, L"00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mark_time_text(c.seconds, c.hours), c.text) << c.seconds;
    }
}

TEST(RangeMarkRow, TextsShowTheHourOnlyForLongFiles) {
    ClockReader short_file(100 * 600);
    const RangeMark a(100 * 83, 100 * 10, L"a", true, short_file);
    EXPECT_EQ(a.start_text, L"01:23:00");
    EXPECT_EQ(a.end_text, L"01:33:00");
    ClockReader long_file(100 * 7200);
    const RangeMark b(372350, 100, L"b", false, long_file);
    EXPECT_EQ(b.start_text, L"1:02:03:50");
    EXPECT_EQ(b.end_text, L"1:02:04:50");
}

TEST(RowRangeLength, RunsToTheNextStartByPositionElseToTheEnd) {
    ClockReader reader(1000);
    // Shown out of position order, as moved rows are.
    const std::vector<RangeMark> rows = {
        RangeMark(500, 0, L"m", true, reader), RangeMark(0, 0, L"s", true, reader),
        RangeMark(900, 0, L"e", false, reader), RangeMark(200, 0, L"b", false, reader)};
    const int32_t expected[] = {400, 200, 100, 300};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(row_range_length(rows, i, 1000), expected[i]) << i;
    }
}

}  // namespace
