#pragma once
// The handheld's calendar time: SYSTEMTIME (a broken-down date and time) and FILETIME (100-nanosecond
// units since 1601-01-01 00:00:00), and the conversions between them with the platform's rules.
//
// Times here carry no time zone: the program keeps local time in both forms, as the handheld did, so
// the conversions are pure calendar arithmetic (proleptic Gregorian). Validity, as the platform checks
// it: year 1601..30827, month 1..12, a day that exists in that month, hour < 24, minute < 60,
// second < 60, milliseconds < 1000. The day of week (0 = Sunday) is ignored on the way in and computed
// on the way out.
#include <cstdint>
#include <optional>

namespace device {

struct SYSTEMTIME {
    uint16_t year = 1601;
    uint16_t month = 1;        // 1..12
    uint16_t day_of_week = 1;  // 0 = Sunday; 1601-01-01 was a Monday
    uint16_t day = 1;          // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

struct FILETIME {
    uint32_t low = 0;
    uint32_t high = 0;
};

inline uint64_t file_time_value(const FILETIME& time) {
    return (uint64_t{time.high} << 32) | time.low;
}
inline FILETIME file_time_of(uint64_t value) {
    return FILETIME{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

// 100-nanosecond units per millisecond, and the FILETIME of 1970-01-01 00:00:00.
constexpr uint64_t file_time_units_per_ms = 10000;
constexpr uint64_t file_time_of_unix_epoch = 116444736000000000ull;

bool is_valid_system_time(const SYSTEMTIME& time);
// False (out unchanged) for a time that is not valid.
bool system_time_to_file_time(const SYSTEMTIME& time, FILETIME& out);
// False (out unchanged) for a value of 2^63 or more, which the platform refuses.
bool file_time_to_system_time(const FILETIME& time, SYSTEMTIME& out);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
int compare_file_time(const FILETIME& a, const FILETIME& b);

// Days in a month of a year (0 for a month outside 1..12).
int days_in_month(int year, int month);

// The current local time with its milliseconds: the real calendar clock, unless a test has set a
// calendar start (below).
SYSTEMTIME local_time();
// Tests: from now on `local_time` answers `start` plus the device clock's milliseconds since this call,
// so a manual clock moves the calendar too (a schedule runs through its day in a few advances).
// std::nullopt returns to the real calendar.
void set_local_time_start(const std::optional<SYSTEMTIME>& start);
// A moment of the Unix clock (seconds since 1970 UTC, as files report it) in local time.
SYSTEMTIME local_time_of_unix(int64_t seconds, uint32_t nanoseconds);

}  // namespace device
