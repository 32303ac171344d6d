/*
 * Converts between calendar dates and file times by way of a day count from 1601-01-01, and
 * supplies the local time. The local time comes from the system, or from a set calendar start plus
 * what the device clock has counted since, so a manual clock moves the calendar too. The start and
 * its clock reading are kept as a pair under one mutex.
 */
#include "device/base/system_time.h"

#include <time.h>

#include <mutex>

#include "device/base/clock.h"

namespace device {
namespace {

constexpr int64_t kMsPerDay = 86400000;

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1601-01-01 to the given date (proleptic Gregorian, year >= 1601).
int64_t days_since_1601(int year, int month, int day) {
    // Count from March so the leap day ends the counting year.
    const int y = month <= 2 ? year - 1 : year;
    // The calendar repeats every 400 years, which are 146097 days, so the rest is worked out
    // within one such era.
    const int era = y / 400;
    const int year_of_era = y - era * 400;
    const int shifted_month = month > 2 ? month - 3 : month + 9;
    // Days before each month, counted from March: April (1) gives 155 / 5 = 31 and May (2) gives
    // 308 / 5 = 61. February comes last, so its changing length shifts no other month.
    const int day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const int64_t days_since_0000_03_01 = int64_t{era} * 146097 + day_of_era;
    constexpr int64_t kDays1601 = 584694;  // 0000-03-01 to 1601-01-01
    // Check: 1601-01-01 counts as year 1600, era 4, day 306, so 4 * 146097 + 306 = 584694 and the
    // result is 0.
    return days_since_0000_03_01 - kDays1601;
}

// The inverse: the date of a day count since 1601-01-01.
void date_of_days(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days + 584694;
    const int64_t era = z / 146097;
    const int64_t day_of_era = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term is for the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where without it the result would be 400.
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // The inverse of the month formula: day 306 gives 1532 / 153 = 10, which is January.
    const int64_t shifted_month = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // January and February belong to the counting year that began the March before, so the
    // calendar year is one more.
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

SYSTEMTIME from_tm(const tm& parts, uint32_t nanoseconds) {
    SYSTEMTIME out;
    out.year = static_cast<uint16_t>(parts.tm_year + 1900);
    out.month = static_cast<uint16_t>(parts.tm_mon + 1);
    out.day_of_week = static_cast<uint16_t>(parts.tm_wday);
    out.day = static_cast<uint16_t>(parts.tm_mday);
    out.hour = static_cast<uint16_t>(parts.tm_hour);
    out.minute = static_cast<uint16_t>(parts.tm_min);
    // A leap second (60) is shown as the last second of its minute.
    out.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    out.milliseconds = static_cast<uint16_t>(nanoseconds / 1000000u % 1000u);
    return out;
}

}  // namespace

int days_in_month(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A length of 0 makes every day of an impossible month invalid in the check below.
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

bool is_valid_system_time(const SYSTEMTIME& time) {
    // The day of the week is not checked, and the conversion to a file time ignores it.
    return time.year >= 1601 && time.year <= 30827 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
           time.day <= days_in_month(time.year, time.month) && time.hour < 24 && time.minute < 60 &&
           time.second < 60 && time.milliseconds < 1000;
}

bool system_time_to_file_time(const SYSTEMTIME& time, FILETIME& out) {
    if (!is_valid_system_time(time)) {
        return false;
    }
    const int64_t days = days_since_1601(time.year, time.month, time.day);
    // The time of day in milliseconds is added to the whole days: 01:02:03.004 adds 3723004.
    const int64_t ms = days * kMsPerDay +
                       ((int64_t{time.hour} * 60 + time.minute) * 60 + time.second) * 1000 +
                       time.milliseconds;
    out = file_time_of(static_cast<uint64_t>(ms) * file_time_units_per_ms);
    return true;
}

bool file_time_to_system_time(const FILETIME& time, SYSTEMTIME& out) {
    const uint64_t value = file_time_value(time);
    // Values with the top bit set are refused, and out keeps what it held.
    if (value >> 63) {
        return false;
    }
    // Anything finer than a millisecond is dropped, so converting there and back can lose it.
    const int64_t ms = static_cast<int64_t>(value / file_time_units_per_ms);
    const int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    int year = 0;
    int month = 0;
    int day = 0;
    date_of_days(days, year, month, day);
    SYSTEMTIME result;
    result.year = static_cast<uint16_t>(year);
    result.month = static_cast<uint16_t>(month);
    result.day = static_cast<uint16_t>(day);
    result.day_of_week = static_cast<uint16_t>((days + 1) % 7);  // day 0 was a Monday
    result.milliseconds = static_cast<uint16_t>(rest % 1000);
    rest /= 1000;
    result.second = static_cast<uint16_t>(rest % 60);
    rest /= 60;
    result.minute = static_cast<uint16_t>(rest % 60);
    result.hour = static_cast<uint16_t>(rest / 60);
    out = result;
    return true;
}

int compare_file_time(const FILETIME& a, const FILETIME& b) {
    const uint64_t x = file_time_value(a);
    const uint64_t y = file_time_value(b);
    // Compared, not subtracted, because a 64-bit difference need not fit in an int.
    return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {

struct LocalTimeStart {
    std::mutex mutex;
    bool set = false;
    uint64_t file_time = 0;  // the calendar start
    uint64_t clock_ms = 0;   // the device clock when it was set
};

LocalTimeStart& local_time_start() {
    static LocalTimeStart start;
    return start;
}

}  // namespace

void set_local_time_start(const std::optional<SYSTEMTIME>& start) {
    LocalTimeStart& state = local_time_start();
    std::lock_guard<std::mutex> lock(state.mutex);
    FILETIME file{};
    // No start, or an invalid date, clears the flag and so returns local_time to the system's
    // clock.
    state.set = start.has_value() && system_time_to_file_time(*start, file);
    state.file_time = file_time_value(file);
    state.clock_ms = Clock::now_ms();
}

SYSTEMTIME local_time() {
    {
        LocalTimeStart& state = local_time_start();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.set) {
            // A start of 23:59:59.000 and a clock moved on by 2000 ms give 00:00:01.000 of the
            // next day.
            const uint64_t elapsed = Clock::now_ms() - state.clock_ms;
            SYSTEMTIME out{};
            file_time_to_system_time(file_time_of(state.file_time + elapsed * file_time_units_per_ms), out);
            return out;
        }
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return local_time_of_unix(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

SYSTEMTIME local_time_of_unix(int64_t seconds, uint32_t nanoseconds) {
    const time_t t = static_cast<time_t>(seconds);
    tm parts{};
    // The call fails when the year does not fit into tm; the caller then gets a default
    // SYSTEMTIME.
    if (localtime_r(&t, &parts) == nullptr) {
        return SYSTEMTIME{};
    }
    return from_tm(parts, nanoseconds);
}

}  // namespace device
