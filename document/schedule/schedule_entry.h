#pragma once
// One scheduled recording: a span from a begin to an end local date-time, to the second.
#include "foundation/date_time.h"

struct ScheduleEntry {
    // Both times at the zero file time (1601-01-01 00:00:00), the "no time" value.
    ScheduleEntry() = default;
    // Copies the date and time fields of both; milliseconds become 0.
    ScheduleEntry(const DateTime& begin_time, const DateTime& end_time);

    bool operator==(const ScheduleEntry& other) const { return begin == other.begin && end == other.end; }

    DateTime begin;
    DateTime end;
};
