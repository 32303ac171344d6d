/*
 * Compares the text helpers' results with exact wide strings for numbers, replacement, sizes, a
 * schedule time and durations. Where a test walks a table, the input is streamed into the failure
 * message, so a broken row can be told from its neighbours.
 */
#include "document/helpers/texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Longer numbers keep their last two digits: 125 gives 25.
TEST(Texts, TwoDigitNumbers) {
    const struct {
        int n;
        const wchar_t* text;
    } cases[] = {{5, L"05"}, {0, L"00"}, {12, L"12"}, {2007, L"07"}, {125, L"25"}};
    for (const auto& c : cases) {
        EXPECT_EQ(two_digit_text(c.n), c.text) << c.n;
    }
}

TEST(Texts, ReplaceAllGoesOnBehindEachReplacement) {
    EXPECT_EQ(replace_all(L"copy %src% to %src%?", L"%src%", L"a.wav"), L"copy a.wav to a.wav?");
    // The replacement contains the searched text; a search that looked into it again would never
    // end.
    EXPECT_EQ(replace_all(L"%src%", L"%src%", L"x%src%y"), L"x%src%y");
    EXPECT_EQ(replace_all(L"aaa", L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(replace_all(L"none", L"%src%", L"x"), L"none");
    EXPECT_EQ(replace_all(L"abc", L"", L"x"), L"abc");
}

// Kilobytes are cut, not rounded: 1048575 / 1024 is 1023.99 and reads 1023K.
TEST(Texts, SizeTexts) {
    const struct {
        int64_t size;
        const wchar_t* text;
    } cases[] = {
        {0, L""},
        {-5, L"-5B"},
        {1, L"1B"},
        {1023, L"1023B"},
        {1024, L"1K"},
        {1048575, L"1023K"},
        {1048576, L"1,0M"},
        {1048576 + 524288, L"1,5M"},
        {int64_t{3} * 1024 * 1024 * 1024, L"3072,0M"},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(size_text(c.size), c.text) << c.size;
    }
}

TEST(Texts, ScheduleTimeText) {
    DateTime t;
    t.set_date(2007, 3, 27);
    t.set_time(14, 5, 0);
    EXPECT_EQ(schedule_time_text(t), L"14:05,  03/27/07");
}

// Fractions are cut and hours keep two digits, so 100 hours and a second read 00:00:01.
TEST(Texts, Durations) {
    const struct {
        double seconds;
        const wchar_t* text;
    } cases[] = {
        {0.0, L"00:00:00"},
        {59.99, L"00:00:59"},
        {3600 + 120 + 5.9, L"01:02:05"},
        {100 * 3600.0 + 1, L"00:00:01"},
        {std::nan(""), L"00:00:00"},
        {std::numeric_limits<double>::infinity(), L"00:00:00"},
        {1e30, L"00:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
    }
}

}  // namespace
