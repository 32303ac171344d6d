/*
 * Calendar arithmetic for the month view, free of any state. month_grid finds the weekday of the
 * first of the month, uses it as the number of leading cells, and fills the rest by counting on,
 * with add_months naming the months on either side.
 */
#include "device/widgets/month_grid.h"

#include "device/base/system_time.h"

namespace device {

int weekday_monday_first(int year, int month, int day) {
    // Zeller-style count of days since a Monday, proleptic Gregorian.
    const int y = month < 3 ? year - 1 : year;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    const int m = month < 3 ? month + 12 : month;
    const int days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * (m - 3) + 2) / 5 + day;
    return (days + 1) % 7;  // 0000-03-01 counts as day 1, a Wednesday
}

void add_months(int& year, int& month, int delta) {
    // Months are counted from year 0, so a step carries into the year: January 1601 less one is
    // 19211, giving year 1600 and month 12. The sum must not be negative, because the division
    // rounds toward zero.
    const int index = year * 12 + (month - 1) + delta;
    year = index / 12;
    month = index % 12 + 1;
}

MonthGrid month_grid(int year, int month) {
    MonthGrid grid{};
    const int lead = weekday_monday_first(year, month, 1);
    int before_year = year;
    int before_month = month;
    add_months(before_year, before_month, -1);
    const int days_before = days_in_month(before_year, before_month);
    const int days = days_in_month(year, month);
    for (int i = 0; i < 42; ++i) {
        MonthCell& cell = grid[i / 7][i % 7];
        // Day 1 falls in cell `lead`. For February 2024 lead is 3, so cell 0 gives -2, shown as
        // January 29 (31 - 2), and cell 32 gives 30, shown as March 1. At most 6 + 31 = 37 cells
        // are needed, so 42 hold any month.
        const int day = i - lead + 1;
        if (day < 1) {
            cell = {before_year, before_month, days_before + day, false};
        } else if (day > days) {
            int after_year = year;
            int after_month = month;
            add_months(after_year, after_month, 1);
            cell = {after_year, after_month, day - days, false};
        } else {
            cell = {year, month, day, true};
        }
    }
    return grid;
}

}  // namespace device
