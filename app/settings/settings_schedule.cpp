/*
 * Edits a working copy of the recording schedule, which the grid holds from construction until
 * apply() copies it back into the settings. An addition reads the four pickers, joins them in
 * pairs and offers the entry to insert_schedule_entry(), which answers with its row or a refusal.
 * Selection works the other way round: on_selection_changed() loads the one selected row into the
 * pickers and sets the buttons. Selected rows are plain indexes into the list, so adding and
 * deleting drop the selection after the list has changed.
 */
#include "app/settings/settings_schedule.h"

#include <vector>

#include "document/helpers/texts.h"
#include "explorer/file_operations/error_form.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/form.h"

namespace {

// The date of one picker with the time of day of another.
DateTime combined(const skinner::ControlCalendar& date, const skinner::ControlCalendar& time) {
    // The day comes from the first picker and only hour, minute and second from the second, so
    // whatever day the time picker holds has no effect: 5 May with 14:30:00 gives 5 May, 14:30:00.
    DateTime result = date.get_time();
    const DateTime t = time.get_time();
    result.set_time(t.hour(), t.minute(), t.second());
    return result;
}

}  // namespace

SettingsSchedule::ControlGridSchdule::ControlGridSchdule(skinner::Container* container,
                                                         const std::wstring& id, int kind,
                                                         const Schedule& schedule)
    : skinner::ControlGrid(container, id, kind), m_entries(schedule) {
    // Repeated here because the base constructor cannot reach this class's overrides: the row
    // count, the column count and the widths exist only from now on, and relayout() needs the
    // widths read first.
    read_widths();
    relayout();
}

void SettingsSchedule::ControlGridSchdule::read_widths() {
    m_begin_width = get_scaled_integer_property(L"BeginWidth", 0);
    m_indent = get_scaled_integer_property(L"Indent", 0);
}

SettingsSchedule::ControlGridSchdule::~ControlGridSchdule() = default;

void SettingsSchedule::ControlGridSchdule::refresh_properties() {
    skinner::ControlGrid::refresh_properties();
    // The widths are kept in members, so they must be read again whenever the skin properties
    // change; otherwise the cells keep the measures of the old skin.
    read_widths();
}

int SettingsSchedule::ControlGridSchdule::get_column_width(int column) {
    return column == 1 ? m_begin_width : -1;
}

void SettingsSchedule::ControlGridSchdule::paint_cell(int column, int row, skinner::Canvas& canvas,
                                                      skinner::Point origin, skinner::Point size,
                                                      bool selected, bool highlighted) {
    // The picture is drawn before the row is checked, so a cell without an entry still gets its
    // background; the check then keeps the index below inside the list.
    const skinner::Style& style = get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    if (row < 0 || row >= get_row_count()) {
        return;
    }
    const ScheduleEntry& entry = m_entries[static_cast<size_t>(row)];
    style.font.draw_text(canvas, style.text_colour(),
                         schedule_time_text(column == 0 ? entry.begin : entry.end),
                         {origin.x + m_indent, origin.y}, {size.x - m_indent, size.y},
                         skinner::HAlignment::Left, skinner::VAlignment::VCenter);
}

SettingsSchedule::SettingsSchedule(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                                   const UserSettings* settings)
    : skinner::ControlTabElement(tab, id, kind),
      m_add(&inner(), L"btnAdd"),
      m_delete(&inner(), L"btnDelete"),
      m_change(&inner(), L"btnChange"),
      m_delete_all(&inner(), L"btnDeleteAll"),
      m_grid(&inner(), L"grdSchedule", 0, settings->schedule),
      m_date_begin(&inner(), L"calDateBegin"),
      m_date_end(&inner(), L"calDateEnd"),
      m_time_begin(&inner(), L"calTimeBegin"),
      m_time_end(&inner(), L"calTimeEnd") {
    m_delete.set_enabled(false);
    m_change.set_enabled(false);
    m_delete_all.set_enabled(false);
}

SettingsSchedule::~SettingsSchedule() = default;

void SettingsSchedule::show_error(const std::wstring& key) {
    // With a handler set, no modal form opens and the bare key is passed on untranslated.
    if (m_error_handler) {
        m_error_handler(key);
        return;
    }
    ErrorForm form(get_form(), get_properties());
    ErrorForm::set_text(form, translate(L"form.Main.Caption.Text"), translate(key));
    form.do_modal();
}

void SettingsSchedule::reset_selection() {
    // With nothing selected there is no change for the grid to report, so the handler is called
    // directly; the delete-all button depends on the entry count and must follow that even then.
    if (m_grid.get_selected_rows().empty()) {
        on_selection_changed(&m_grid);
    } else {
        m_grid.clear_selection();
    }
}

bool SettingsSchedule::add() {
    const DateTime begin = combined(m_date_begin, m_time_begin);
    const DateTime end = combined(m_date_end, m_time_end);
    // The comparison is strict, so an entry of no length is refused as well: 10:00:00 to 10:00:00
    // on one day fails, 10:00:00 to 10:00:01 passes.
    if (!(begin < end)) {
        show_error(L"SettingsScheduleBadStopStart");
        return false;
    }
    const int row = insert_schedule_entry(m_grid.entries(), ScheduleEntry{begin, end});
    if (row < 0) {
        show_error(L"SettingsScheduleOverlaped");
        return false;
    }
    // The new entry may have pushed later ones down, so the old row numbers no longer fit. They
    // are dropped first, then the grid takes in the new row count, and only then can the new row
    // be selected and scrolled to.
    reset_selection();
    m_grid.refresh();
    m_grid.select_only(row);
    m_grid.ensure_row_visible(row);
    return true;
}

void SettingsSchedule::delete_selected() {
    Schedule& entries = m_grid.entries();
    // A copy in ascending order, as the grid's set gives it. With rows 1 and 3 selected, 3 is
    // erased first and 1 still names the same entry; the other way round, 3 would name its
    // neighbour.
    const std::vector<int> rows(m_grid.get_selected_rows().begin(), m_grid.get_selected_rows().end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {  // from the last, so the others keep their index
        if (*it >= 0 && *it < m_grid.get_row_count()) {
            entries.erase(entries.begin() + *it);
        }
    }
    reset_selection();
    m_grid.refresh();
}

void SettingsSchedule::on_click(skinner::Control* source, const skinner::ButtonEvent& event) {
    if (source == &m_add) {
        add();
    } else if (source == &m_delete) {
        delete_selected();
    } else if (source == &m_delete_all) {
        m_grid.entries().clear();
        reset_selection();
        m_grid.refresh();
    } else if (source == &m_change) {
        if (m_grid.get_selected_rows().size() != 1) {
            return;
        }
        Schedule& entries = m_grid.entries();
        const int row = *m_grid.get_selected_rows().begin();
        // The old entry is taken out before add() so that the new times are not refused for
        // overlapping the very entry they replace. The copy outlives the erase, and when add()
        // refuses, it goes back into the gap it left.
        const ScheduleEntry kept = entries[static_cast<size_t>(row)];
        entries.erase(entries.begin() + row);
        if (!add()) {
            insert_schedule_entry(entries, kept);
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
    const std::set<int>& rows = m_grid.get_selected_rows();
    // Only a single row has one begin and one end to show; with none or several selected the
    // pickers keep what they hold, so times typed for a new entry survive a cleared selection.
    if (rows.size() == 1 && *rows.begin() < m_grid.get_row_count()) {
        const ScheduleEntry& entry = m_grid.entries()[static_cast<size_t>(*rows.begin())];
        m_date_begin.set_time(entry.begin);
        m_time_begin.set_time(entry.begin);
        m_date_end.set_time(entry.end);
        m_time_end.set_time(entry.end);
    }
    m_delete.set_enabled(!rows.empty());
    m_change.set_enabled(rows.size() == 1);
    m_delete_all.set_enabled(!m_grid.entries().empty());
}

void SettingsSchedule::apply(UserSettings& settings) {
    settings.schedule = m_grid.entries();
}
