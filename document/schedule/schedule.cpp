/*
 * Keeps recordings in begin order and answers which one is running and which comes next. Inserting
 * and both questions rest on one binary search, which needs a list sorted by begin;
 * insert_schedule_entry keeps that order and refuses overlaps. The XML half writes each entry as
 * an element with two date-time attributes and reads them back in file order, without going
 * through the insert checks.
 */
#include "document/schedule/schedule.h"

#include <algorithm>

#include "foundation/text_conversion.h"

namespace {

const wchar_t kTask[] = L"Task";
const wchar_t kBegin[] = L"Begin";
const wchar_t kEnd[] = L"End";

// The search compares whole entries, so the time is put into a probe whose end is not looked at.
// The result equals the size when no entry begins later.
int upper_bound_index(const Schedule& schedule, const DateTime& time) {
    ScheduleEntry probe;
    probe.begin = time;
    return static_cast<int>(schedule_upper_bound(schedule.begin(), schedule.end(), probe) - schedule.begin());
}

}  // namespace

Schedule::const_iterator schedule_upper_bound(Schedule::const_iterator first, Schedule::const_iterator last,
                                              const ScheduleEntry& entry) {
    return std::upper_bound(first, last, entry,
                            [](const ScheduleEntry& a, const ScheduleEntry& b) { return a.begin < b.begin; });
}

int insert_schedule_entry(Schedule& schedule, const ScheduleEntry& entry) {
    const int pos = upper_bound_index(schedule, entry.begin);
    // In a sorted list without overlaps only the two neighbours can collide. With 09:00-10:00
    // present, 10:00-11:00 gets position 1 and passes, because an end equal to the new begin is
    // allowed; 09:30-11:00 is refused. A second entry with the same begin is stopped here too, if
    // the first has a length.
    if (pos > 0 && schedule[pos - 1].end > entry.begin) {
        return -1;
    }
    if (pos < static_cast<int>(schedule.size()) && schedule[pos].begin < entry.end) {
        return -1;
    }
    schedule.insert(schedule.begin() + pos, entry);
    return pos;
}

int find_due_schedule_entry(const Schedule& schedule, const DateTime& time) {
    // The entry just before the upper bound is the last to begin at or before the time, so it is
    // the only candidate. For 09:00-10:00, 09:00 is due and 10:00 is not.
    const int pos = upper_bound_index(schedule, time);
    if (pos == 0) {
        return -1;
    }
    return schedule[pos - 1].end > time ? pos - 1 : -1;
}

int find_next_schedule_entry(const Schedule& schedule, const DateTime& time) {
    const int pos = upper_bound_index(schedule, time);
    return pos < static_cast<int>(schedule.size()) ? pos : -1;
}

bool date_time_to_wide_text(const DateTime& time, std::wstring& out) {
    std::string text;
    time.to_text(text);
    out = liba::to_wstring(text.c_str());
    return true;
}

void write_date_time_attribute(const XmlDocument& element, const std::wstring& name, const DateTime& time) {
    std::wstring text;
    date_time_to_wide_text(time, text);
    element.set_attribute_wstring(name, text);
}

bool read_date_time_attribute(const XmlDocument& element, const std::wstring& name, DateTime& out) {
    std::wstring text;
    if (!element.get_attribute_wstring(name, text)) {
        return false;
    }
    // from_text reports failure with a null pointer, so a malformed text gives false just as a
    // missing attribute does.
    return out.from_text(text.data(), text.data() + text.size()) != nullptr;
}

void write_schedule_entry(const ScheduleEntry& entry, const XmlDocument& element) {
    write_date_time_attribute(element, kBegin, entry.begin);
    write_date_time_attribute(element, kEnd, entry.end);
}

ScheduleEntry read_schedule_entry(const XmlDocument& element) {
    ScheduleEntry entry;
    // The results are not tested: each time starts at its default, and one bad attribute does not
    // stop the other from being read.
    read_date_time_attribute(element, kBegin, entry.begin);
    read_date_time_attribute(element, kEnd, entry.end);
    return entry;
}

void write_schedule(const Schedule& schedule, const XmlDocument& element) {
    for (const ScheduleEntry& entry : schedule) {
        write_schedule_entry(entry, element.append_child(kTask));
    }
}

Schedule read_schedule(const XmlDocument& element) {
    Schedule schedule;
    const int count = element.child_count();
    for (int i = 0; i < count; ++i) {
        const XmlDocument child = element.child_at(i);
        // Other nodes are skipped, so an index among the children need not equal an index in the
        // schedule.
        if (child.name() == kTask) {
            schedule.push_back(read_schedule_entry(child));
        }
    }
    return schedule;
}
