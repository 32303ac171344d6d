#pragma once
// The schedule page of the settings dialog: begin and end of a recording from four date and time
// pickers, and the list of scheduled recordings (sorted, never overlapping) with add, change, delete and
// delete all. Changes go to the page's working list; the settings get it when the dialog closes.
// UI thread only.
#include <functional>

#include "document/schedule/schedule.h"
#include "document/settings/user_settings.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_calendar.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/control_tab.h"
#include "skinner/controls/grid/grid_selection_strategies.h"

class SettingsSchedule : public skinner::ControlTabElement {
  public:
    // Begin and end of each entry of the working list. Skin: "BeginWidth" is the width of the end column
    // (the begin column takes the rest), "Indent" (scaled) the space before each text.
    class ControlGridSchdule : public skinner::ControlGrid, public skinner::GridSelectionStrategyMultiRowCE {
      public:
        ControlGridSchdule(skinner::Container* container, const std::wstring& id, int kind,
                           const Schedule& schedule);
        ~ControlGridSchdule() override;

        Schedule& entries() { return m_entries; }
        const Schedule& entries() const { return m_entries; }

        int get_row_count() override { return static_cast<int>(m_entries.size()); }
        int get_column_count() override { return 2; }
        int get_column_width(int column) override;
        void paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                        skinner::Point size, bool selected, bool highlighted) override;
        void refresh_properties() override;

      private:
        void read_widths();

        Schedule m_entries;
        int m_begin_width = 0;
        int m_indent = 0;
    };

    SettingsSchedule(skinner::ControlTabBase* tab, const std::wstring& id, int kind,
                     const UserSettings* settings);
    ~SettingsSchedule() override;

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;
    void on_selection_changed(skinner::Control* source) override;
    // Adds the pickers' entry; false (with a message) when begin is not before end or it overlaps.
    bool add();
    void apply(UserSettings& settings);

    // Tests may take the refusals here instead of in the error form (the language key of the message).
    void set_error_handler(std::function<void(const std::wstring&)> handler) {
        m_error_handler = std::move(handler);
    }

    const Schedule& entries() const { return m_grid.entries(); }
    ControlGridSchdule& grid() { return m_grid; }
    skinner::ControlCalendar& date_begin() { return m_date_begin; }
    skinner::ControlCalendar& date_end() { return m_date_end; }
    skinner::ControlCalendar& time_begin() { return m_time_begin; }
    skinner::ControlCalendar& time_end() { return m_time_end; }
    skinner::ControlButton& add_button() { return m_add; }
    skinner::ControlButton& delete_button() { return m_delete; }
    skinner::ControlButton& change_button() { return m_change; }
    skinner::ControlButton& delete_all_button() { return m_delete_all; }

  private:
    void show_error(const std::wstring& key);
    void delete_selected();
    // Clears the grid's selection; the buttons follow even when nothing was selected.
    void reset_selection();

    skinner::ControlButton m_add;
    skinner::ControlButton m_delete;
    skinner::ControlButton m_change;
    skinner::ControlButton m_delete_all;
    ControlGridSchdule m_grid;
    skinner::ControlCalendar m_date_begin;
    skinner::ControlCalendar m_date_end;
    skinner::ControlCalendar m_time_begin;
    skinner::ControlCalendar m_time_end;
    std::function<void(const std::wstring&)> m_error_handler;
};
