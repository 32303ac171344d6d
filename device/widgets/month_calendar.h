#pragma once
// The month calendar: a title row with the month's name, the year and arrows to the months beside it, a
// row of weekday names, and six weeks of days, Monday first. A tap on a day selects it (a day of a
// month beside this one shows that month), a tap on an arrow turns the month; Left and Right move by a
// day, Up and Down by a week, Page Up and Page Down by a month, Home and End to the month's first and
// last day. Moving off the shown month shows the new one.
#include "device/widgets/date_widget.h"
#include "device/widgets/month_grid.h"

namespace device {

class MonthCalendar : public DateWidget {
  public:
    MonthCalendar();

    bool set_time(const SYSTEMTIME& time) override;
    SYSTEMTIME get_time() const override { return m_selected; }
    Colour set_colour(int index, Colour colour) override;
    Size min_size() const override;
    void paint(DcId dc) override;
    bool pen_down(Point point) override;
    bool key_down(uint32_t virtual_key, bool shift, bool ctrl) override;

    int shown_year() const { return m_year; }
    int shown_month() const { return m_month; }
    // Called when a day was chosen with the pen (not when keys move the selection).
    void on_day_chosen(std::function<void()> chosen) { m_chosen = std::move(chosen); }

    // Where things lie, in owner's-window coordinates (for tests and the drop-down).
    Rect day_cell(int week, int weekday) const;
    Rect previous_arrow() const;
    Rect next_arrow() const;

  private:
    int cell_width() const;
    int row_height() const;
    void select(int year, int month, int day);
    void move_days(int days);

    SYSTEMTIME m_selected;
    int m_year = 1601;
    int m_month = 1;
    Colour m_colours[6];
    std::function<void()> m_chosen;
};

}  // namespace device
