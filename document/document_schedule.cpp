// Scheduled recordings: the start of the next schedule entry registered with the system, and the start
// of the entry that is due when the system starts the program for it.
#include "device/system/run_at_time.h"
#include "document/document.h"
#include "foundation/path_macros.h"

void Document::reschedule() {
    const std::wstring program = expanded_path(L"%app_full_name%");
    const int next = find_next_schedule_entry(m_settings.schedule, DateTime::now());
    if (next < 0) {
        device::run_app_at_time(program, std::nullopt);
        return;
    }
    device::run_app_at_time(program, m_settings.schedule[static_cast<size_t>(next)].begin.systemtime());
}

std::wstring Document::on_scheduled_start() {
    const int due = is_recording() ? -1 : find_due_schedule_entry(m_settings.schedule, DateTime::now());
    if (due < 0) {
        reschedule();
        return L"";
    }
    const ScheduleEntry entry = m_settings.schedule[static_cast<size_t>(due)];
    record(m_settings.record_folder);
    notify(ChangeNotice());
    m_stop_time = entry.end;  // after the start, which clears it
    m_settings.schedule.erase(m_settings.schedule.begin() + due);
    set_settings(m_settings);  // saved without the entry; the next start is registered
    return is_recording() ? m_record_file : L"";
}
