#pragma once
// The schedule of recordings: entries sorted by begin time that never overlap (an entry may begin just
// when the one before it ends), the two questions the document asks of it, and its XML form.
//
// XML form, inside the settings file's "Schedule" element: one "Task" element per entry, in list order,
// with "Begin" and "End" as date-time texts ("2008 03 07 09 05 00"). Reading keeps what the file holds,
// in file order, unsorted and untested; only elements named "Task" count (a comment or any other node
// between them is not an entry).
#include <string>
#include <vector>

#include "document/schedule/schedule_entry.h"
#include "foundation/xml_document.h"

using Schedule = std::vector<ScheduleEntry>;

// The first entry of [first, last) whose begin is later than the entry's begin (binary search).
Schedule::const_iterator schedule_upper_bound(Schedule::const_iterator first, Schedule::const_iterator last,
                                              const ScheduleEntry& entry);
// Inserts the entry in order and returns its index, or returns -1 and changes nothing when it would
// overlap the entry before or after it. Does not test that begin is earlier than end.
int insert_schedule_entry(Schedule& schedule, const ScheduleEntry& entry);
// The index of the entry with begin <= time < end, or -1.
int find_due_schedule_entry(const Schedule& schedule, const DateTime& time);
// The index of the first entry that begins later than the time, or -1.
int find_next_schedule_entry(const Schedule& schedule, const DateTime& time);

// Appends one "Task" child per entry to the element.
void write_schedule(const Schedule& schedule, const XmlDocument& element);
// The "Task" children of the element; empty for a missing element.
Schedule read_schedule(const XmlDocument& element);

void write_schedule_entry(const ScheduleEntry& entry, const XmlDocument& element);
// A missing "Begin" or "End", or one with fewer than six numbers, stays at the zero file time.
ScheduleEntry read_schedule_entry(const XmlDocument& element);
void write_date_time_attribute(const XmlDocument& element, const std::wstring& name, const DateTime& time);
bool read_date_time_attribute(const XmlDocument& element, const std::wstring& name, DateTime& out);
// The date-time text, widened; always true.
bool date_time_to_wide_text(const DateTime& time, std::wstring& out);
