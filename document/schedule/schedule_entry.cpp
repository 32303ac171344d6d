/*
 * Cuts both times of an entry to whole seconds by carrying only the date and clock fields into a
 * fresh DateTime.
 */
#include "document/schedule/schedule_entry.h"

namespace {

DateTime whole_seconds(const DateTime& time) {
    DateTime result;
    result.set_date(time.year(), time.month(), time.day());
    result.set_time(time.hour(), time.minute(), time.second());
    return result;
}

}  // namespace

ScheduleEntry::ScheduleEntry(const DateTime& begin_time, const DateTime& end_time)
    : begin(whole_seconds(begin_time)), end(whole_seconds(end_time)) {}
