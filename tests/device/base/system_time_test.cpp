/*
 * Checks conversion between calendar fields and counts of 100 ns since 1601 against fixed values
 * in both directions, then the refusals at the edges, the comparison of counts and local time. The
 * local time test changes TZ for the whole process and restores it before it ends.
 */
#include "device/base/system_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

using device::FILETIME;
using device::SYSTEMTIME;

// Checks nothing and only narrows to 16 bits, so the refusal test can build dates such as month 13
// with it.
SYSTEMTIME fields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    SYSTEMTIME t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    t.milliseconds = static_cast<uint16_t>(ms);
    t.day_of_week = 6;  // ignored on the way in
    return t;
}

// Expected values from python3's datetime:
//   (datetime(y, mo, d, h, mi, s, ms * 1000) - datetime(1601, 1, 1)) // timedelta(microseconds=1) * 10
// and the day of week as dt.isoweekday() % 7. Years past 9999 (python's limit) shift the date back by
// whole 400-year cycles of 146097 days: date(9627, 12, 31).toordinal() + 53 * 146097.
struct Row {
    // The time is the input one way and the expected result the other way, except for its day of
    // week, which is compared with day_of_week here (0 is Sunday).
    SYSTEMTIME time;
    uint64_t file_time;
    int day_of_week;
};
// One millisecond is 10000 units. The rows stand on both sides of leap days and limits: from noon
// on 28 February 1700 to midnight on 1 March is 432000000000 units, half a day, so there is no
// 29th between them.
const Row kRows[] = {
    {fields(1601, 1, 1), 0ull, 1},
    {fields(1601, 1, 1, 0, 0, 0, 1), 10000ull, 1},
    {fields(1601, 12, 31, 23, 59, 59, 999), 315359999990000ull, 1},
    {fields(1700, 2, 28, 12), 31291920000000000ull, 0},
    {fields(1700, 3, 1), 31292352000000000ull, 1},  // 1700 is no leap year
    {fields(1900, 2, 28, 23, 59, 59), 94405823990000000ull, 3},
    {fields(1900, 3, 1), 94405824000000000ull, 4},
    {fields(1970, 1, 1), 116444736000000000ull, 4},
    {fields(1999, 12, 31, 23, 59, 59, 999), 125911583999990000ull, 5},
    {fields(2000, 2, 29), 125962560000000000ull, 2},  // 2000 is one
    {fields(2000, 3, 1), 125963424000000000ull, 3},
    {fields(2004, 2, 29, 13, 14, 15, 16), 127225340550160000ull, 0},
    {fields(2007, 3, 5, 14, 7, 9), 128175772290000000ull, 1},
    {fields(2038, 1, 19, 3, 14, 7), 137919572470000000ull, 2},  // the last second of 32-bit Unix time
    {fields(2038, 1, 19, 3, 14, 8), 137919572480000000ull, 2},
    {fields(2100, 2, 28), 157519296000000000ull, 0},
    {fields(2100, 3, 1), 157520160000000000ull, 1},
    {fields(2400, 2, 29), 252190368000000000ull, 2},
    {fields(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5},
    {fields(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ull, 5},
};

TEST(SystemTime, ConvertsBothWaysAsPythonDatetimeCounts) {
    for (const Row& row : kRows) {
        const std::string name = std::to_string(row.time.year) + "-" + std::to_string(row.time.month) + "-" +
                                 std::to_string(row.time.day);
        FILETIME file;
        // Asserted, because the checks that follow read the value this call fills in.
        ASSERT_TRUE(device::system_time_to_file_time(row.time, file)) << name;
        EXPECT_EQ(device::file_time_value(file), row.file_time) << name;
        SYSTEMTIME back;
        ASSERT_TRUE(device::file_time_to_system_time(file, back)) << name;
        EXPECT_EQ(back.year, row.time.year) << name;
        EXPECT_EQ(back.month, row.time.month) << name;
        EXPECT_EQ(back.day, row.time.day) << name;
        EXPECT_EQ(back.hour, row.time.hour) << name;
        EXPECT_EQ(back.minute, row.time.minute) << name;
        EXPECT_EQ(back.second, row.time.second) << name;
        EXPECT_EQ(back.milliseconds, row.time.milliseconds) << name;
        EXPECT_EQ(back.day_of_week, row.day_of_week) << name;
    }
}

TEST(SystemTime, RefusesWhatThePlatformRefuses) {
    // Each entry breaks a single field by the smallest step past its range, so a refusal can be
    // traced to that field.
    const SYSTEMTIME invalid[] = {
        fields(1600, 12, 31),      fields(30828, 1, 1),          fields(2007, 0, 1),
        fields(2007, 13, 1),       fields(2007, 2, 29),          fields(1900, 2, 29),
        fields(2007, 4, 31),       fields(2007, 1, 0),           fields(2007, 1, 1, 24),
        fields(2007, 1, 1, 0, 60), fields(2007, 1, 1, 0, 0, 60), fields(2007, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& time : invalid) {
        // Preset to a recognisable value, which shows that a refused conversion leaves its output
        // alone.
        FILETIME out = device::file_time_of(42);
        EXPECT_FALSE(device::system_time_to_file_time(time, out))
            << time.year << "-" << time.month << "-" << time.day;
        EXPECT_EQ(device::file_time_value(out), 42u);  // untouched
    }
    SYSTEMTIME out = fields(2000, 1, 1);
    // Counts with the top bit set are refused, and the largest one below that is accepted. It
    // falls in year 30828, which the other direction refuses, so the two directions have different
    // upper ends.
    EXPECT_FALSE(device::file_time_to_system_time(device::file_time_of(1ull << 63), out));
    EXPECT_EQ(out.year, 2000);
    EXPECT_TRUE(device::file_time_to_system_time(device::file_time_of((1ull << 63) - 1), out));
    EXPECT_EQ(out.year, 30828);
}

TEST(SystemTime, ComparesFileTimesAsNumbers) {
    // The two values are neighbours across the 32-bit halves: the smaller one has the larger low
    // half, so a comparison that looked at the low half first would get it wrong.
    const FILETIME low = device::file_time_of(0xFFFFFFFFull);
    const FILETIME high = device::file_time_of(0x100000000ull);
    EXPECT_EQ(device::compare_file_time(low, high), -1);
    EXPECT_EQ(device::compare_file_time(high, low), 1);
    EXPECT_EQ(device::compare_file_time(high, high), 0);
}

// Local time follows TZ; a POSIX rule string needs no zone files.
TEST(SystemTime, LocalTimeOfUnixFollowsTheTimeZone) {
    const char* old = getenv("TZ");
    // Copied, because setenv may change or free the text that getenv points to; after that old
    // serves only to tell whether TZ was set.
    const std::string saved = old ? old : "";
    // In POSIX rules the sign is reversed, so CET-1 is one hour ahead of UTC. Summer time runs
    // from the last Sunday in March to the last Sunday in October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // 2007-07-01 12:00:00.250 UTC is 14:00 in summer time; 2007-01-01 12:00 UTC is 13:00.
    const SYSTEMTIME summer = device::local_time_of_unix(1183291200, 250000000);
    EXPECT_EQ(summer.hour, 14);
    EXPECT_EQ(summer.milliseconds, 250);
    EXPECT_EQ(summer.day_of_week, 0);  // a Sunday
    EXPECT_EQ(device::local_time_of_unix(1167652800, 0).hour, 13);
    // An unset TZ and an empty one are different settings, so each is restored in its own way. The
    // checks above are EXPECTs, so a failure there still reaches this point.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // Makes the C library take up the restored zone before local time is asked again.
    tzset();
    const SYSTEMTIME now = device::local_time();
    EXPECT_TRUE(device::is_valid_system_time(now));
    // Depends on the machine's clock being set to 2024 or later.
    EXPECT_GE(now.year, 2024);
}

}  // namespace
