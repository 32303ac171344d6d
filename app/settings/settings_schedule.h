#pragma once
// The schedule page of the settings dialog: begin and end of a recording from four date and time
// pickers, and the list of scheduled recordings (sorted, never overlapping) with add, change, delete and
// delete all. Changes go to the page's working list; the settings get it when the dialog closes.
// UI thread only.
#include <functional>

#include "app/settings/settings_row_list.h"
#include "document/schedule/schedule.h"
#include "document/settings/user_settings.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_calendar.h"
#include "skinner/controls/control_tab.h"

class SettingsSchedule : public skinner::ControlTabElement, private SettingsRowList::Painter {
  public:
    SettingsSchedule(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                     const UserSettings* settings);
    ~SettingsSchedule() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_selection_changed(skinner::Control* source) override;
    void refresh_properties() override;
    // Adds the pickers' entry; false (with a message) when begin is not before end or it overlaps.
    bool add();
    void apply(UserSettings& settings);

    // Tests take the refusals here instead of in a message box (the language key of the message).
    void set_error_handler(std::function<void(const std::wstring&)> handler) {
        m_error_handler = std::move(handler);
    }

    const Schedule& entries() const { return m_entries; }
    SettingsRowList& grid() { return m_grid; }
    skinner::ControlCalendar& date_begin() { return m_date_begin; }
    skinner::ControlCalendar& date_end() { return m_date_end; }
    skinner::ControlCalendar& time_begin() { return m_time_begin; }
    skinner::ControlCalendar& time_end() { return m_time_end; }
    skinner::ControlButton& add_button() { return m_add; }
    skinner::ControlButton& delete_button() { return m_delete; }
    skinner::ControlButton& change_button() { return m_change; }
    skinner::ControlButton& delete_all_button() { return m_delete_all; }

  private:
    int get_row_count() const override { return static_cast<int>(m_entries.size()); }
    void paint_row(int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                   const skinner::Style& style) override;
    void show_error(const std::wstring& key);
    void delete_selected();

    skinner::ControlButton m_add;
    skinner::ControlButton m_delete;
    skinner::ControlButton m_change;
    skinner::ControlButton m_delete_all;
    Schedule m_entries;  // the working list, shown by the grid
    SettingsRowList m_grid;
    skinner::ControlCalendar m_date_begin;
    skinner::ControlCalendar m_date_end;
    skinner::ControlCalendar m_time_begin;
    skinner::ControlCalendar m_time_end;
    int m_begin_width = 0;
    std::function<void(const std::wstring&)> m_error_handler;
};
