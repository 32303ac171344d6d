#pragma once
// The day grid of one month as a calendar shows it: six weeks of seven days, weeks starting on Monday,
// the first row holding the month's first day; cells before and after the month hold the days of the
// months beside it.
#include <array>

namespace device {

struct MonthCell {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;
    bool in_month = false;
};

using MonthGrid = std::array<std::array<MonthCell, 7>, 6>;

// Monday = 0 .. Sunday = 6.
int weekday_monday_first(int year, int month, int day);
MonthGrid month_grid(int year, int month);
// The month `delta` months away (year and month changed together).
void add_months(int& year, int& month, int delta);

}  // namespace device
