#pragma once
// A local date and time kept in three forms at once: the calendar fields (SYSTEMTIME), the file time
// (FILETIME, 100-nanosecond units since 1601-01-01) and that file time as one 64-bit number. Values
// compare by file time. The default value is file time 0, 1601-01-01 00:00:00.000, which the document
// uses to mean "no time set".
//
// A value is always a valid date-time: a setter that is given an impossible date or time (February 30,
// hour 24) changes nothing and returns false, so the fields and the file time never disagree.
//
// Text form: the year, then month, day, hour, minute and second as two digits each, separated by single
// blanks, e.g. "2007 03 05 14 07 09"; `from_text` reads the same six numbers back.
#include <cstdint>
#include <string>

#include "device/base/system_time.h"

using device::FILETIME;
using device::SYSTEMTIME;

class DateTime {
  public:
    DateTime() = default;
    // The default value, then the date and the time of the given fields (milliseconds 0). An invalid
    // source leaves the default value.
    explicit DateTime(const SYSTEMTIME& fields);

    // The current local time, with milliseconds.
    static DateTime now();
    // A moment of the Unix clock (seconds since 1970 UTC, as file systems keep times) as local time;
    // the default value when it falls outside 1601..30827.
    static DateTime from_unix_time(int64_t seconds, uint32_t nanoseconds = 0);

    int year() const { return m_system.year; }
    int month() const { return m_system.month; }
    int day() const { return m_system.day; }
    int hour() const { return m_system.hour; }
    int minute() const { return m_system.minute; }
    int second() const { return m_system.second; }
    int milliseconds() const { return m_system.milliseconds; }
    int day_of_week() const { return m_system.day_of_week; }  // 0 = Sunday

    const SYSTEMTIME& systemtime() const { return m_system; }
    const FILETIME& filetime() const { return m_file; }
    uint64_t value() const { return m_value; }
    operator const SYSTEMTIME&() const { return m_system; }

    // Replace the date or the time of day (the other fields, milliseconds included, stay); false and no
    // change for an invalid result.
    bool set_date(int year, int month, int day);
    bool set_time(int hour, int minute, int second);
    // Replace every field; false and no change when the fields are not a valid date-time.
    bool set_systemtime(const SYSTEMTIME& fields);
    // Replace the value by a file time; false and no change for one the platform cannot convert.
    bool set_filetime(const FILETIME& time);

    bool operator<(const DateTime& other) const { return m_value < other.m_value; }
    bool operator>(const DateTime& other) const { return m_value > other.m_value; }
    bool operator==(const DateTime& other) const { return m_value == other.m_value; }
    bool operator!=(const DateTime& other) const { return m_value != other.m_value; }

    // Appends "YYYY MM DD HH MM SS"; always true.
    bool to_text(std::string& out) const;
    // Reads six integers (year, month, day, hour, minute, second), each after optional white space; when
    // all six are there and make a valid date-time, sets them and returns the position after the sixth,
    // otherwise returns null and changes nothing.
    const wchar_t* from_text(const wchar_t* first, const wchar_t* last);

  private:
    SYSTEMTIME m_system;  // 1601-01-01, a Monday
    FILETIME m_file;
    uint64_t m_value = 0;
};
