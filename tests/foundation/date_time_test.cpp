/*
 * Checks DateTime through its public calls: values are built with the checked setters, written
 * with to_text, read back with from_text and compared as value(), which counts 100 ns steps from
 * the start of 1601. Fields and file time are two ways into the same object, so the tests go in by
 * one and look at the other. The time zone test changes the process environment and puts it back
 * before it checks its result.
 */
#include "foundation/date_time.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// EXPECT is used since ASSERT needs a function that returns nothing; a refused setter is reported
// and the test goes on.
DateTime make(int y, int mo, int d, int h, int mi, int s) {
    DateTime t;
    EXPECT_TRUE(t.set_date(y, mo, d));
    EXPECT_TRUE(t.set_time(h, mi, s));
    return t;
}

std::string text_of(const DateTime& t) {
    std::string out;
    EXPECT_TRUE(t.to_text(out));
    return out;
}

// The result points into text's own buffer, so it may be measured only while that string lives;
// with a temporary, compare it with null and no more.
const wchar_t* read_into(DateTime& t, const std::wstring& text) {
    return t.from_text(text.data(), text.data() + text.size());
}

TEST(DateTime, DefaultIsTheFirstFileTimeAndEarlierThanNow) {
    const DateTime start;
    EXPECT_EQ(start.value(), 0u);
    EXPECT_EQ(text_of(start), "1601 01 01 00 00 00");
    EXPECT_EQ(start.day_of_week(), 1);
    const DateTime now = DateTime::now();
    EXPECT_TRUE(start < now);
    EXPECT_TRUE(now > start);
    EXPECT_FALSE(start == now);
    EXPECT_GE(now.year(), 2024);
}

TEST(DateTime, SixNumberTextBothWays) {
    const DateTime t = make(2007, 3, 5, 14, 7, 9);
    EXPECT_EQ(text_of(t), "2007 03 05 14 07 09");
    std::string appended = "at ";
    t.to_text(appended);
    // to_text adds to the end of the string, so what stood there stays.
    EXPECT_EQ(appended, "at 2007 03 05 14 07 09");
    EXPECT_EQ(text_of(make(10000, 12, 31, 23, 59, 59)), "10000 12 31 23 59 59");

    const std::wstring text = L"2007 03 05 14 07 09 rest";
    DateTime back;
    const wchar_t* stop = read_into(back, text);
    ASSERT_NE(stop, nullptr);
    // Four digits for the year, then five times a space and two digits: 4 + 5 * 3 = 19, so reading
    // stops at the space before "rest".
    EXPECT_EQ(stop - text.data(), 19);
    EXPECT_TRUE(back == t);
    EXPECT_EQ(back.milliseconds(), 0);
    EXPECT_EQ(back.day_of_week(), 1);  // a Monday
    DateTime spaced;
    ASSERT_NE(read_into(spaced, L"  2007\t3 5\n14 7 +9"), nullptr);
    EXPECT_TRUE(spaced == t);
}

TEST(DateTime, BadTextChangesNothing) {
    const DateTime original = make(2010, 6, 15, 8, 30, 0);
    const std::wstring bad[] = {
        L"2007 03 05 14 07",     // five numbers
        L"2007 02 30 10 00 00",  // no such day
        L"2007 02 29 10 00 00",  // no leap year
        L"2007 13 01 10 00 00",  L"2007 01 01 24 00 00",  L"2007 01 01 23 60 00", L"2007 01 01 23 59 60",
        L"1600 12 31 23 59 59",  L"-2007 01 01 00 00 00", L"2007 x 01 00 00 00",  L"",
        L"99999 01 01 00 00 00",
    };
    for (const std::wstring& text : bad) {
        // Each row starts from a valid date: a reader that stored fields as it went would leave
        // 2007 behind for "2007 02 30", and the two checks below would show it.
        DateTime t = original;
        EXPECT_EQ(read_into(t, text), nullptr) << testing::PrintToString(text);
        EXPECT_TRUE(t == original);
        EXPECT_EQ(text_of(t), "2010 06 15 08 30 00");
    }
}

TEST(DateTime, SettersRejectImpossibleValuesWhole) {
    DateTime t = make(2008, 2, 29, 12, 0, 0);  // a leap day is fine
    const uint64_t before = t.value();
    EXPECT_FALSE(t.set_date(2007, 2, 29));
    EXPECT_FALSE(t.set_date(2008, 4, 31));
    EXPECT_FALSE(t.set_time(12, 61, 0));
    EXPECT_FALSE(t.set_date(70000, 1, 1));
    EXPECT_EQ(t.value(), before);
    EXPECT_EQ(text_of(t), "2008 02 29 12 00 00");
    EXPECT_FALSE(t.set_filetime(device::file_time_of(1ull << 63)));
    EXPECT_EQ(t.value(), before);
}

// The file-time forms follow the fields; values from python3 datetime:
// (datetime(2007, 3, 5, 14, 7, 9) - datetime(1601, 1, 1)) // timedelta(microseconds=1) * 10
TEST(DateTime, FileTimeFormsFollowTheFields) {
    const DateTime t = make(2007, 3, 5, 14, 7, 9);
    EXPECT_EQ(t.value(), 128175772290000000ull);
    EXPECT_EQ(device::file_time_value(t.filetime()), t.value());
    DateTime from_file;
    // 1234 * 10000 steps are 1.234 s past midnight, hence second 1 and 234 ms.
    ASSERT_TRUE(from_file.set_filetime(device::file_time_of(125962560000000000ull + 1234 * 10000ull)));
    EXPECT_EQ(text_of(from_file), "2000 02 29 00 00 01");
    EXPECT_EQ(from_file.milliseconds(), 234);
    EXPECT_EQ(from_file.day_of_week(), 2);  // a Tuesday
    // set_time keeps the milliseconds; the SYSTEMTIME constructor drops them.
    from_file.set_time(1, 2, 3);
    EXPECT_EQ(from_file.milliseconds(), 234);
    const DateTime copied(from_file.systemtime());
    EXPECT_EQ(copied.milliseconds(), 0);
    EXPECT_TRUE(copied < from_file);
    EXPECT_EQ(copied.value() + 234 * 10000ull, from_file.value());
    const SYSTEMTIME& fields = copied;
    EXPECT_EQ(fields.hour, 1);
}

// File systems report UTC seconds; the program shows and compares local time.
TEST(DateTime, FromUnixTimeIsLocalTime) {
    const char* old = getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "EST5", 1);  // five hours behind UTC all year
    tzset();
    const DateTime t = DateTime::from_unix_time(1173103629, 500000000);  // 2007-03-05 14:07:09.5 UTC
    // t already holds local fields, so the zone can go back now. The old value was copied because
    // the pointer from getenv may not outlive setenv; a variable that was unset is removed, not
    // set to empty.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(text_of(t), "2007 03 05 09 07 09");
    EXPECT_EQ(t.milliseconds(), 500);
}

TEST(DateTime, OrderFollowsTheCalendar) {
    // Neighbours are compared both ways. 2038-01-19 03:14:08 is one second past the largest signed
    // 32-bit Unix time.
    const DateTime dates[] = {make(1601, 1, 1, 0, 0, 1), make(1999, 12, 31, 23, 59, 59),
                              make(2000, 1, 1, 0, 0, 0), make(2038, 1, 19, 3, 14, 8),
                              make(30827, 12, 31, 23, 59, 59)};
    for (size_t i = 1; i < std::size(dates); ++i) {
        EXPECT_TRUE(dates[i - 1] < dates[i]) << i;
        EXPECT_FALSE(dates[i] < dates[i - 1]) << i;
    }
}

}  // namespace
