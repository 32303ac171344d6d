#include "app/settings/settings_schedule.h"

#include <algorithm>

#include "document/helpers/texts.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/form.h"

namespace {

// The date of one picker with the time of day of another.
DateTime combined(const skinner::ControlCalendar& date, const skinner::ControlCalendar& time) {
    DateTime result = date.get_time();
    const DateTime t = time.get_time();
    result.set_time(t.hour(), t.minute(), t.second());
    return result;
}

}  // namespace

SettingsSchedule::SettingsSchedule(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                   const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_add(&inner(), L"btnAdd"),
      m_delete(&inner(), L"btnDelete"),
      m_change(&inner(), L"btnChange"),
      m_delete_all(&inner(), L"btnDeleteAll"),
      m_entries(settings->schedule),
      m_grid(&inner(), L"grdSchedule", this),
      m_date_begin(&inner(), L"calDateBegin"),
      m_date_end(&inner(), L"calDateEnd"),
      m_time_begin(&inner(), L"calTimeBegin"),
      m_time_end(&inner(), L"calTimeEnd") {
    m_begin_width = m_grid.get_scaled_integer_property(L"BeginWidth", 0);
    m_delete.set_enabled(false);
    m_change.set_enabled(false);
    m_delete_all.set_enabled(false);
}

SettingsSchedule::~SettingsSchedule() = default;

void SettingsSchedule::refresh_properties() {
    skinner::ControlTabElement::refresh_properties();
    m_begin_width = m_grid.get_scaled_integer_property(L"BeginWidth", 0);
}

void SettingsSchedule::paint_row(int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                                 const skinner::Style& style) {
    const ScheduleEntry& entry = m_entries[static_cast<size_t>(row)];
    const skinner::Point min = m_grid.get_border_min();
    const skinner::Point max = m_grid.get_border_max();
    // "BeginWidth" is the end column's width; the begin column takes the rest.
    const int end_width = std::min(m_begin_width, size.x);
    const int begin_width = size.x - end_width;
    style.font.draw_text(canvas, style.text_colour(), schedule_time_text(entry.begin),
                         {origin.x + min.x, origin.y + min.y}, {begin_width - min.x, size.y - min.y - max.y},
                         skinner::HAlignment::Left, skinner::VAlignment::VCenter);
    style.font.draw_text(canvas, style.text_colour(), schedule_time_text(entry.end),
                         {origin.x + begin_width, origin.y + min.y},
                         {end_width - max.x, size.y - min.y - max.y}, skinner::HAlignment::Left,
                         skinner::VAlignment::VCenter);
}

void SettingsSchedule::show_error(const std::wstring& key) {
    if (m_error_handler) {
        m_error_handler(key);
        return;
    }
    skinner::show_message_box(get_form(), translate(L"form.Main.Caption.Text"), translate(key));
}

bool SettingsSchedule::add() {
    const DateTime begin = combined(m_date_begin, m_time_begin);
    const DateTime end = combined(m_date_end, m_time_end);
    if (!(begin < end)) {
        show_error(L"SettingsScheduleBadStopStart");
        return false;
    }
    const int row = insert_schedule_entry(m_entries, ScheduleEntry{begin, end});
    if (row < 0) {
        show_error(L"SettingsScheduleOverlaped");
        return false;
    }
    m_grid.set_current_row(row);
    m_grid.refresh();
    return true;
}

void SettingsSchedule::delete_selected() {
    const std::vector<int> rows = m_grid.get_selected_rows();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {  // from the last, so the others keep their index
        if (*it >= 0 && *it < get_row_count()) {
            m_entries.erase(m_entries.begin() + *it);
        }
    }
    m_grid.clear_selection();
    m_grid.refresh();
}

void SettingsSchedule::on_click(skinner::Control* source, const skinner::ButtonEvent& event) {
    if (source == &m_add) {
        add();
    } else if (source == &m_delete) {
        delete_selected();
    } else if (source == &m_delete_all) {
        m_entries.clear();
        m_grid.clear_selection();
        m_grid.refresh();
    } else if (source == &m_change) {
        if (m_grid.get_selected_rows().size() != 1) {
            return;
        }
        const int row = m_grid.get_selected_rows()[0];
        const ScheduleEntry kept = m_entries[static_cast<size_t>(row)];
        m_entries.erase(m_entries.begin() + row);
        if (!add()) {
            insert_schedule_entry(m_entries, kept);
        }
        m_grid.refresh();
    } else {
        skinner::ControlTabElement::on_click(source, event);
    }
}

void SettingsSchedule::on_selection_changed(skinner::Control* source) {
    if (source != &m_grid) {
        return;
    }
    const std::vector<int>& rows = m_grid.get_selected_rows();
    if (rows.size() == 1 && rows[0] < get_row_count()) {
        const ScheduleEntry& entry = m_entries[static_cast<size_t>(rows[0])];
        m_date_begin.set_time(entry.begin);
        m_time_begin.set_time(entry.begin);
        m_date_end.set_time(entry.end);
        m_time_end.set_time(entry.end);
    }
    m_delete.set_enabled(!rows.empty());
    m_change.set_enabled(rows.size() == 1);
    m_delete_all.set_enabled(!m_entries.empty());
}

void SettingsSchedule::apply(UserSettings& settings) {
    settings.schedule = m_entries;
}
