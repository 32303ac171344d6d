// The device layer's date widgets without a window: the month grid against ncal, the calendar's keys
// and pen across months, years and leap days, and the pickers' fields edited by keys and pen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "device/widgets/date_time_picker.h"
#include "device/widgets/month_calendar.h"
#include "device/widgets/month_grid.h"
#include "device/window/virtual_keys.h"
#include "tests/support/outside_tool.h"

namespace {

using namespace device;

SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    return t;
}

std::string ymd(const SYSTEMTIME& t) {
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return b;
}

// The weeks of a month as ncal -b prints them: three columns a day, blanks for other months' days.
std::string weeks_of(const MonthGrid& grid) {
    std::string out;
    for (const auto& week : grid) {
        std::string line;
        bool any = false;
        for (const MonthCell& cell : week) {
            char b[16];
            std::snprintf(b, sizeof b, "%2d ", cell.day);
            line += cell.in_month ? b : "   ";
            any = any || cell.in_month;
        }
        if (any) {
            out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
        }
    }
    return out;
}

std::string ncal_weeks(int year, int month) {
    const auto result =
        testing_support::run_tool({"ncal", "-b", "-M", "-h", std::to_string(month), std::to_string(year)});
    std::istringstream in(result.output);
    std::string line;
    std::string out;
    for (int i = 0; std::getline(in, line); ++i) {
        line = line.substr(0, line.find_last_not_of(' ') + 1);
        if (i >= 2 && !line.empty()) {  // after the title and the weekday names
            out += line + "\n";
        }
    }
    return out;
}

TEST(MonthGrid, EqualsNcalForSeveralMonthsLeapYearsIncluded) {
    TLX_REQUIRE_TOOL("ncal");
    const int months[][2] = {{2024, 2},  {2023, 2}, {2000, 2},  {1900, 2}, {2021, 2}, {2023, 1},
                             {2026, 12}, {2027, 3}, {1999, 12}, {2100, 2}, {1970, 1}, {2024, 9}};
    for (const auto& m : months) {
        SCOPED_TRACE(std::to_string(m[0]) + "-" + std::to_string(m[1]));
        EXPECT_EQ(weeks_of(month_grid(m[0], m[1])), ncal_weeks(m[0], m[1]));
    }
}

TEST(MonthGrid, CellsOutsideTheMonthBelongToTheMonthsBesideIt) {
    const MonthGrid grid = month_grid(2024, 1);  // starts on a Monday
    EXPECT_TRUE(grid[0][0].in_month);
    EXPECT_EQ(grid[0][0].day, 1);
    EXPECT_EQ(grid[4][2].day, 31);
    EXPECT_EQ(grid[4][3].month, 2);
    EXPECT_EQ(grid[5][6].day, 11);
    const MonthGrid march = month_grid(2024, 3);  // a Friday: Feb 26..29 before it
    EXPECT_EQ(march[0][0].day, 26);
    EXPECT_EQ(march[0][3].day, 29);
    EXPECT_EQ(march[0][3].month, 2);
}

TEST(MonthCalendar, KeysMoveTheSelectionAcrossMonthsAndYears) {
    struct Case {
        SYSTEMTIME from;
        uint32_t key;
        const char* want;
    } cases[] = {
        {at(2024, 2, 29, 13, 5, 9), VK_RIGHT, "2024-03-01 13:05:09"},  // the time of day is kept
        {at(2024, 3, 1), VK_LEFT, "2024-02-29 00:00:00"},
        {at(2023, 3, 1), VK_LEFT, "2023-02-28 00:00:00"},
        {at(2024, 12, 28), VK_DOWN, "2025-01-04 00:00:00"},
        {at(2024, 1, 3), VK_UP, "2023-12-27 00:00:00"},
        {at(2024, 1, 31), VK_NEXT, "2024-02-29 00:00:00"},
        {at(2023, 1, 31), VK_NEXT, "2023-02-28 00:00:00"},
        {at(2024, 1, 15), VK_PRIOR, "2023-12-15 00:00:00"},
        {at(2024, 2, 10), VK_END, "2024-02-29 00:00:00"},
        {at(2024, 2, 10), VK_HOME, "2024-02-01 00:00:00"},
        {at(1601, 1, 1), VK_LEFT, "1601-01-01 00:00:00"},  // nothing before the first day
    };
    for (const Case& c : cases) {
        MonthCalendar calendar;
        ASSERT_TRUE(calendar.set_time(c.from));
        EXPECT_TRUE(calendar.key_down(c.key, false, false));
        EXPECT_EQ(ymd(calendar.get_time()), c.want);
        EXPECT_EQ(calendar.shown_month(), calendar.get_time().month);
    }
    MonthCalendar calendar;
    EXPECT_FALSE(calendar.key_down(VK_TAB, false, false));  // Tab is the owner's
    EXPECT_FALSE(calendar.set_time(at(2023, 2, 29)));
}

TEST(MonthCalendar, PenChoosesDaysAndTurnsMonths) {
    MonthCalendar calendar;
    calendar.place(Rect::from_size(10, 20, 300, 300));
    calendar.set_time(at(2024, 2, 14, 8, 30));
    int chosen = 0;
    calendar.on_day_chosen([&] { ++chosen; });
    const auto centre = [](const Rect& r) { return Point{r.left + r.width() / 2, r.top + r.height() / 2}; };
    EXPECT_TRUE(calendar.pen_down(centre(calendar.day_cell(2, 3))));  // week 3, Thursday
    EXPECT_EQ(ymd(calendar.get_time()), "2024-02-15 08:30:00");
    EXPECT_TRUE(calendar.pen_down(centre(calendar.day_cell(0, 0))));  // Jan 29: January is shown
    EXPECT_EQ(ymd(calendar.get_time()), "2024-01-29 08:30:00");
    EXPECT_EQ(calendar.shown_month(), 1);
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(calendar.pen_down(centre(calendar.next_arrow())));
    EXPECT_EQ(ymd(calendar.get_time()), "2024-02-29 08:30:00");  // day 29 kept, within February
    EXPECT_TRUE(calendar.pen_down(centre(calendar.previous_arrow())));
    EXPECT_TRUE(calendar.pen_down(centre(calendar.previous_arrow())));
    EXPECT_EQ(ymd(calendar.get_time()), "2023-12-29 08:30:00");
    EXPECT_EQ(chosen, 2);  // arrows choose no day
    const Size size = calendar.min_size();
    EXPECT_GT(size.width, 7 * 10);
    EXPECT_EQ(size.height % 8, 0);  // a title, a weekday row and six weeks of one height
}

struct PickerKeys {
    bool time;
    SYSTEMTIME from;
    const char* keys;  // < > left right, ^ v up down, digits
    const char* want;
};

TEST(DateTimePicker, KeysEditTheFields) {
    const PickerKeys cases[] = {
        {false, at(2024, 1, 31), ">^", "2024-02-29"},         // the day the new month lacks becomes its last
        {false, at(2024, 2, 29), "vv", "2022-02-28"},         // down two years, then out of the leap day
        {false, at(2024, 1, 31), ">>^", "2024-01-01"},        // days wrap within the month
        {false, at(2024, 12, 5), ">^", "2024-01-05"},         // months wrap, the year stays
        {false, at(2024, 6, 5), "19990215", "1999-02-15"},    // digits fill a field and move on
        {false, at(2024, 6, 5), ">13", "2024-06-05"},         // no 13th month
        {false, at(2023, 6, 5), ">>29>", "2023-06-29"},       // Right after digits keeps what they made
        {false, at(30827, 6, 5), "^", "30827-06-05"},         // the last year stops
        {true, at(2024, 6, 5, 23, 59, 59), "^", "00:59:59"},  // hours wrap
        {true, at(2024, 6, 5, 0, 0, 0), ">v", "00:59:00"},
        {true, at(2024, 6, 5, 0, 0, 0), "235958", "23:59:58"},
        {true, at(2024, 6, 5, 10, 0, 0), ">99", "10:00:00"},  // no minute 99
        {true, at(2024, 6, 5, 10, 0, 0), "<<^", "11:00:00"},  // Left stops at the first field
    };
    for (const PickerKeys& c : cases) {
        SCOPED_TRACE(c.keys);
        DateTimePicker picker(c.time);
        picker.set_time(c.from);
        for (const char* k = c.keys; *k; ++k) {
            const uint32_t vk = *k == '<'   ? VK_LEFT
                                : *k == '>' ? VK_RIGHT
                                : *k == '^' ? VK_UP
                                : *k == 'v' ? VK_DOWN
                                            : static_cast<uint32_t>(*k);
            EXPECT_TRUE(picker.key_down(vk, false, false));
        }
        const std::wstring shown = picker.text();
        EXPECT_EQ(std::string(shown.begin(), shown.end()), c.want);
        EXPECT_FALSE(picker.key_down(VK_TAB, false, false));
    }
}

TEST(DateTimePicker, PenSelectsFieldsAndTheSpinButtonSteps) {
    DateTimePicker picker(true);
    picker.place(Rect::from_size(0, 0, 120, 24));
    picker.set_time(at(2024, 6, 5, 10, 20, 30));
    const Rect minute = picker.field_rect(1);
    EXPECT_TRUE(picker.pen_down({minute.left + 1, 10}));
    EXPECT_EQ(picker.selected_field(), 1);
    const Rect button = picker.button_rect();
    picker.pen_down({button.left + 2, button.top + 2});
    picker.pen_down({button.left + 2, button.top + 2});
    picker.pen_down({button.left + 2, button.bottom - 2});
    EXPECT_EQ(ymd(picker.get_time()), "2024-06-05 10:21:30");
    EXPECT_FALSE(picker.pen_down({200, 10}));  // outside
    EXPECT_GE(picker.min_size().width, picker.min_size().height);
}

TEST(DateWidgets, MadeByClassAndStyle) {
    EXPECT_NE(dynamic_cast<MonthCalendar*>(create_date_widget(kMonthCalendarClass, 0).get()), nullptr);
    auto date = create_date_widget(kDateTimePickerClass, 0);
    auto time = create_date_widget(kDateTimePickerClass, DTS_TIMEFORMAT);
    ASSERT_NE(dynamic_cast<DateTimePicker*>(date.get()), nullptr);
    EXPECT_FALSE(static_cast<DateTimePicker*>(date.get())->is_time_format());
    EXPECT_TRUE(static_cast<DateTimePicker*>(time.get())->is_time_format());
    EXPECT_EQ(create_date_widget("edit", 0), nullptr);
}

}  // namespace
