/*
 * Draws one month as a title row, a weekday row and six weeks of days, and turns pen taps and keys
 * into a new selected date. Arrow taps and the month keys step the month with add_months, a day
 * tap takes its date from a month_grid cell, and the day and week keys go through move_days.
 * Accepted changes all end in set_time, which stores the date, shows its month and repaints.
 * Painting and hit testing take their rectangles from the same day_cell and arrow functions, so
 * those must stay the single source of the layout.
 */
#include "device/widgets/month_calendar.h"

#include <algorithm>
#include <string>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/shell/shell_style.h"
#include "device/window/virtual_keys.h"

namespace device {
namespace {

const wchar_t* const kMonthNames[] = {L"January",   L"February", L"March",    L"April",
                                      L"May",       L"June",     L"July",     L"August",
                                      L"September", L"October",  L"November", L"December"};
// The order must match weekday_monday_first and the grid's columns, where index 0 is Monday.
const wchar_t* const kWeekdayNames[] = {L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa", L"Su"};
// A FILETIME counts units of 100 ns, so a day is 86,400 seconds times 10,000,000.
constexpr uint64_t kUnitsPerDay = 864000000000ull;

// The font is put back on the device context afterwards, but the text colour and background mode
// stay changed, so a caller cannot count on the earlier ones.
void text(DcId dc, std::wstring_view t, Rect box, Colour colour, uint32_t align) {
    const FontId old = select_font(dc, shell_style::font());
    set_text_colour(dc, colour);
    set_background_mode(dc, BackgroundMode::Transparent);
    draw_text(dc, t, box, align | text_format::SingleLine | text_format::VCenter | text_format::NoPrefix);
    select_font(dc, old);
}

// A small solid triangle pointing left or right, centred in the box.
void arrow(DcId dc, const Rect& box, bool left, Colour colour) {
    const int h = std::max(2, box.height() / 3);
    const int cx = box.left + box.width() / 2;
    const int cy = box.top + box.height() / 2;
    // Each step draws one column of height 2i + 1, starting at the tip. In a box 18 pixels high h
    // is 6, so the columns are 1, 3, 5, 7, 9 and 11 pixels tall; the left arrow grows rightwards
    // from cx - 3 and the right arrow leftwards from cx + 3.
    for (int i = 0; i < h; ++i) {
        const int x = left ? cx - h / 2 + i : cx + h / 2 - i;
        fill_rect(dc, {x, cy - i, x + 1, cy + i + 1}, colour);
    }
}

}  // namespace

// The class declares m_colours without initial values, so the slots are filled here, before
// set_time asks for the first repaint.
MonthCalendar::MonthCalendar() {
    m_colours[MCSC_BACKGROUND] = shell_style::kWindow;
    m_colours[MCSC_TEXT] = shell_style::kText;
    m_colours[MCSC_TITLEBK] = shell_style::kHighlight;
    m_colours[MCSC_TITLETEXT] = shell_style::kHighlightText;
    m_colours[MCSC_MONTHBK] = shell_style::kWindow;
    m_colours[MCSC_TRAILINGTEXT] = shell_style::kGrayText;
    const SYSTEMTIME now = local_time();
    set_time(now);
}

// An invalid time is refused before anything is stored, so the selection and the shown month stay
// as they were. Other methods here change the date through this one, which keeps m_year and
// m_month on the selected month.
bool MonthCalendar::set_time(const SYSTEMTIME& time) {
    if (!is_valid_system_time(time)) {
        return false;
    }
    m_selected = time;
    // The caller's day of week may be stale, as when select changes only year, month and day.
    // Converting to a FILETIME ignores that field, and converting back fills it in from the date.
    FILETIME f;
    system_time_to_file_time(time, f);
    file_time_to_system_time(f, m_selected);  // the day of week right
    m_year = time.year;
    m_month = time.month;
    repaint();
    return true;
}

// Returns the colour that was replaced. An index outside 0 to 5 changes nothing and gives 0.
Colour MonthCalendar::set_colour(int index, Colour colour) {
    if (index < 0 || index > 5) {
        return 0;
    }
    const Colour old = m_colours[index];
    m_colours[index] = colour;
    repaint();
    return old;
}

int MonthCalendar::cell_width() const {
    int widest = 0;
    for (const wchar_t* name : kWeekdayNames) {
        widest = std::max(widest, shell_style::text_width(name));
    }
    // "00" stands in for the two-digit day numbers, so a column fits both its weekday name and its
    // days, with 6 pixels to spare.
    return std::max(widest, shell_style::text_width(L"00")) + 6;
}

int MonthCalendar::row_height() const {
    return shell_style::row_height();
}

Size MonthCalendar::min_size() const {
    return {7 * cell_width(), 8 * row_height()};  // title, weekdays and six weeks
}

// Week 0 starts at the third row, below the title and the weekday names. With rows of 18 pixels,
// week 1 begins 54 pixels below the top of the widget.
Rect MonthCalendar::day_cell(int week, int weekday) const {
    const int w = cell_width();
    const int h = row_height();
    return Rect::from_size(rect().left + weekday * w, rect().top + (2 + week) * h, w, h);
}

Rect MonthCalendar::previous_arrow() const {
    return Rect::from_size(rect().left, rect().top, cell_width(), row_height());
}

Rect MonthCalendar::next_arrow() const {
    return Rect::from_size(rect().left + 6 * cell_width(), rect().top, cell_width(), row_height());
}

void MonthCalendar::paint(DcId dc) {
    if (!is_shown()) {
        return;
    }
    const Rect all = rect();
    const Size size = min_size();
    // The painted body has the minimum size even if the widget's rectangle is larger, because the
    // cells are laid out from the top left corner and do not stretch.
    const Rect body = Rect::from_size(all.left, all.top, size.width, size.height);
    const int h = row_height();
    fill_rect(dc, body, m_colours[MCSC_MONTHBK]);
    const Rect title = Rect::from_size(body.left, body.top, size.width, h);
    fill_rect(dc, title, m_colours[MCSC_TITLEBK]);
    text(dc, std::wstring(kMonthNames[m_month - 1]) + L" " + std::to_wstring(m_year), title,
         m_colours[MCSC_TITLETEXT], text_format::Center);
    arrow(dc, previous_arrow(), true, m_colours[MCSC_TITLETEXT]);
    arrow(dc, next_arrow(), false, m_colours[MCSC_TITLETEXT]);
    for (int d = 0; d < 7; ++d) {
        // The weekday row has no rectangle function of its own; it is the first week's row moved
        // up by one row.
        Rect r = day_cell(0, d).offset(0, -h);
        text(dc, kWeekdayNames[d], r, m_colours[MCSC_TITLEBK], text_format::Center);
    }
    fill_rect(dc, {body.left + 2, body.top + 2 * h - 1, body.right - 2, body.top + 2 * h},
              m_colours[MCSC_TEXT]);
    const MonthGrid grid = month_grid(m_year, m_month);
    for (int week = 0; week < 6; ++week) {
        for (int d = 0; d < 7; ++d) {
            const MonthCell& cell = grid[week][d];
            const Rect r = day_cell(week, d);
            // in_month is needed because the grid can show a day number twice: with the 30th
            // selected, a leading 30 of the month before must not be highlighted too.
            const bool selected = cell.in_month && cell.day == m_selected.day &&
                                  m_month == m_selected.month && m_year == m_selected.year;
            Colour colour = cell.in_month ? m_colours[MCSC_TEXT] : m_colours[MCSC_TRAILINGTEXT];
            if (selected) {
                // The highlight is one pixel smaller on each side, which leaves the cell's top and
                // bottom rows free for the focus lines below.
                fill_rect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, m_colours[MCSC_TITLEBK]);
                colour = m_colours[MCSC_TITLETEXT];
                if (has_focus()) {
                    const Rect f{r.left, r.top, r.right, r.bottom};
                    fill_rect(dc, {f.left, f.top, f.right, f.top + 1}, m_colours[MCSC_TEXT]);
                    fill_rect(dc, {f.left, f.bottom - 1, f.right, f.bottom}, m_colours[MCSC_TEXT]);
                }
            }
            text(dc, std::to_wstring(cell.day), r, colour, text_format::Center);
        }
    }
}

// Keeps the time of day and shortens a day the target month lacks: from January 31, one month on
// gives February 28, or 29 in a leap year. The shortened day becomes the selection, so a further
// month on gives March 28, not 31.
void MonthCalendar::select(int year, int month, int day) {
    SYSTEMTIME t = m_selected;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(std::min(day, days_in_month(year, month)));
    set_time(t);
}

void MonthCalendar::move_days(int days) {
    FILETIME f;
    if (!system_time_to_file_time(m_selected, f)) {
        return;
    }
    // The product is unsigned, as kUnitsPerDay is, so a negative day count wraps; the sum wraps
    // back when it is converted to int64_t. A result before the start of 1601, where FILETIME
    // begins, comes out negative and is refused below.
    const int64_t value =
        static_cast<int64_t>(file_time_value(f)) + static_cast<int64_t>(days) * kUnitsPerDay;
    SYSTEMTIME t;
    if (value >= 0 && file_time_to_system_time(file_time_of(static_cast<uint64_t>(value)), t) &&
        is_valid_system_time(t)) {
        set_time(t);
    }
}

bool MonthCalendar::pen_down(Point point) {
    if (!is_shown()) {
        return false;
    }
    if (previous_arrow().contains(point) || next_arrow().contains(point)) {
        int year = m_year;
        int month = m_month;
        // An arrow moves the selection along with the month, but does not call m_chosen, since no
        // day was picked.
        add_months(year, month, previous_arrow().contains(point) ? -1 : 1);
        // These are the first and last years a SYSTEMTIME can hold. The test comes before select,
        // which narrows the year to 16 bits. A refused step still counts as handled.
        if (year >= 1601 && year <= 30827) {
            select(year, month, m_selected.day);
        }
        return true;
    }
    const MonthGrid grid = month_grid(m_year, m_month);
    for (int week = 0; week < 6; ++week) {
        for (int d = 0; d < 7; ++d) {
            if (day_cell(week, d).contains(point)) {
                const MonthCell& cell = grid[week][d];
                // The edge months show days outside the range: the grid of January 1601 has no
                // Sunday-only start to rely on, so any leading cells would carry the year 1600 and
                // are not selectable.
                if (cell.year >= 1601 && cell.year <= 30827) {
                    select(cell.year, cell.month, cell.day);
                    // Called after select, so a callback that reads get_time sees the new date.
                    if (m_chosen) {
                        m_chosen();
                    }
                }
                return true;
            }
        }
    }
    // A tap on the title or the weekday names does nothing but is still taken, as it lies inside
    // the widget.
    return rect().contains(point);
}

bool MonthCalendar::key_down(uint32_t virtual_key, bool, bool) {
    switch (virtual_key) {
        case VK_LEFT:
            move_days(-1);
            return true;
        case VK_RIGHT:
            move_days(1);
            return true;
        case VK_UP:
            move_days(-7);
            return true;
        case VK_DOWN:
            move_days(7);
            return true;
        case VK_PRIOR:
        case VK_NEXT: {
            int year = m_selected.year;
            int month = m_selected.month;
            // Steps from the selected month and keeps the day where it can; select shortens it if
            // needed. At either end of the year range the key is taken without effect.
            add_months(year, month, virtual_key == VK_PRIOR ? -1 : 1);
            if (year >= 1601 && year <= 30827) {
                select(year, month, m_selected.day);
            }
            return true;
        }
        case VK_HOME:
            select(m_selected.year, m_selected.month, 1);
            return true;
        case VK_END:
            select(m_selected.year, m_selected.month, days_in_month(m_selected.year, m_selected.month));
            return true;
        default:
            return false;
    }
}

}  // namespace device
