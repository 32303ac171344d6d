/*
 * Edits a date or a time as three number fields over one SYSTEMTIME, m_value. Steps, typed digits
 * and a day taken from the drop-down all change it through set_time, which refuses an invalid
 * value and leaves the old one in place. Painting and field positions are both derived from the
 * string that text() makes, by character index. m_typed collects the digits of the selected field
 * until it is full. In the date form a DateDropDown can be open, and it then receives the keys and
 * reports back through close_dropdown.
 */
#include "device/widgets/date_time_picker.h"

#include <algorithm>
#include <cstdio>

#include "device/gdi/font.h"
#include "device/gdi/gdi.h"
#include "device/shell/shell_style.h"
#include "device/widgets/date_drop_down.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"

namespace device {
namespace {

constexpr int kPadding = 3;  // pixels left of the text

int field_digits(bool time_format, int field) {
    return !time_format && field == 0 ? 4 : 2;
}

}  // namespace

DateTimePicker::DateTimePicker(bool time_format) : m_time_format(time_format) {
    MonthCalendar defaults;  // the drop-down's colours start as a calendar's
    for (int i = 0; i < 6; ++i) {
        // set_colour returns the colour it replaces, so writing 0 into this throwaway calendar is
        // the way to read its default.
        m_colours[i] = defaults.set_colour(i, 0);
    }
    m_value = local_time();
    m_value.milliseconds = 0;
}

DateTimePicker::~DateTimePicker() = default;

bool DateTimePicker::set_time(const SYSTEMTIME& time) {
    if (!is_valid_system_time(time)) {
        return false;
    }
    m_value = time;
    FILETIME f;
    // A FILETIME carries no day of the week, so the round trip gives m_value one that fits the
    // date, whatever the caller passed.
    system_time_to_file_time(time, f);
    file_time_to_system_time(f, m_value);
    m_typed.clear();
    repaint();
    return true;
}

Colour DateTimePicker::set_colour(int index, Colour colour) {
    if (index < 0 || index > 5) {
        return 0;
    }
    const Colour old = m_colours[index];
    m_colours[index] = colour;
    // An open calendar has its own copy of the colours and must be told; one opened later gets
    // m_colours.
    if (MonthCalendar* calendar = dropped_calendar()) {
        calendar->set_colour(index, colour);
    }
    return old;
}

std::wstring DateTimePicker::text() const {
    wchar_t buffer[32];
    if (m_time_format) {
        std::swprintf(buffer, 32, L"%02d:%02d:%02d", m_value.hour, m_value.minute, m_value.second);
    } else {
        std::swprintf(buffer, 32, L"%04d-%02d-%02d", m_value.year, m_value.month, m_value.day);
    }
    return buffer;
}

Size DateTimePicker::min_size() const {
    const int h = shell_style::row_height() + 4;
    return {kPadding * 2 + shell_style::text_width(m_time_format ? L"00:00:00" : L"0000-00-00") + h, h};
}

Rect DateTimePicker::button_rect() const {
    const Rect r = rect();
    // The button is a square at the right edge, narrowed when the whole widget is narrower than it
    // is high.
    const int w = std::min(r.height(), r.width());
    return {r.right - w, r.top, r.right, r.bottom};
}

Rect DateTimePicker::field_rect(int field) const {
    const std::wstring t = text();
    // Fields are separated by one character: the date's are 4, 2, 2 long, the time's 2, 2, 2.
    const int starts[3] = {0, field_digits(m_time_format, 0) + 1, field_digits(m_time_format, 0) + 4};
    // The starts are 0, 5, 8 for a date and 0, 3, 6 for a time.
    const int start = starts[std::clamp(field, 0, 2)];
    const int length = field_digits(m_time_format, field);
    const int left = rect().left + kPadding + shell_style::text_width(std::wstring_view(t).substr(0, start));
    const int width = shell_style::text_width(std::wstring_view(t).substr(start, length));
    return {left, rect().top + 2, left + width, rect().bottom - 2};
}

void DateTimePicker::paint(DcId dc) {
    if (!is_shown()) {
        return;
    }
    const Rect r = rect();
    fill_rect(dc, r, shell_style::kWindow);
    fill_rect(dc, {r.left, r.top, r.right, r.top + 1}, shell_style::kFrame);
    fill_rect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, shell_style::kFrame);
    fill_rect(dc, {r.left, r.top, r.left + 1, r.bottom}, shell_style::kFrame);
    fill_rect(dc, {r.right - 1, r.top, r.right, r.bottom}, shell_style::kFrame);
    if (has_focus()) {
        fill_rect(dc, field_rect(m_field), shell_style::kHighlight);
    }
    const FontId old = select_font(dc, shell_style::font());
    set_background_mode(dc, BackgroundMode::Transparent);
    const std::wstring t = text();
    for (size_t i = 0; i < t.size(); ++i) {
        // Character by character, so the selected field can be drawn in its own colour.
        const int x = r.left + kPadding + shell_style::text_width(std::wstring_view(t).substr(0, i));
        // In "12:34:56" index 4 gives 4 / 3 = 1, the minutes. A separator counts with the field
        // before it, and the digit test below keeps it from being lit.
        const int field = m_time_format ? static_cast<int>(i) / 3 : (i < 5 ? 0 : i < 8 ? 1 : 2);
        const bool lit = has_focus() && field == m_field && t[i] >= L'0' && t[i] <= L'9';
        set_text_colour(dc, lit ? shell_style::kHighlightText : shell_style::kText);
        Rect box{x, r.top, r.right, r.bottom};
        draw_text(dc, std::wstring_view(t).substr(i, 1), box,
                  text_format::Left | text_format::SingleLine | text_format::VCenter | text_format::NoPrefix);
    }
    select_font(dc, old);
    const Rect b = button_rect();
    fill_rect(dc, {b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, shell_style::kFace);
    fill_rect(dc, {b.left, b.top, b.left + 1, b.bottom}, shell_style::kFrame);
    const int cx = b.left + b.width() / 2;
    const int half = std::max(2, b.height() / 5);
    if (m_time_format) {
        // Spin arrows: up in the upper half, down in the lower one.
        const int up = b.top + b.height() / 4 + half / 2;
        const int down = b.bottom - b.height() / 4 - half / 2;
        // Row i is 2i + 1 pixels wide, so with half = 4 the rows are 1, 3, 5 and 7 wide. The upper
        // arrow is drawn downwards from its tip, the lower one upwards from its tip.
        for (int i = 0; i < half; ++i) {
            fill_rect(dc, {cx - i, up - half / 2 + i, cx + i + 1, up - half / 2 + i + 1}, shell_style::kText);
            fill_rect(dc, {cx - i, down + half / 2 - i, cx + i + 1, down + half / 2 - i + 1},
                      shell_style::kText);
        }
        fill_rect(dc, {b.left + 1, b.top + b.height() / 2, b.right - 1, b.top + b.height() / 2 + 1},
                  shell_style::kFrame);
    } else {
        const int top = b.top + b.height() / 2 - half / 2;
        // The rows shrink on the way down, 7, 5, 3 and 1 pixels for half = 4, which makes an arrow
        // pointing down.
        for (int i = 0; i < half; ++i) {
            fill_rect(dc, {cx - half + i + 1, top + i, cx + half - i, top + i + 1}, shell_style::kText);
        }
    }
}

int DateTimePicker::field_value(int field) const {
    if (m_time_format) {
        return field == 0 ? m_value.hour : field == 1 ? m_value.minute : m_value.second;
    }
    return field == 0 ? m_value.year : field == 1 ? m_value.month : m_value.day;
}

// Works on a copy, so on false m_value is unchanged.
bool DateTimePicker::set_field(int field, int value) {
    SYSTEMTIME t = m_value;
    const auto v = static_cast<uint16_t>(std::max(value, 0));
    if (m_time_format) {
        (field == 0 ? t.hour : field == 1 ? t.minute : t.second) = v;
    } else {
        (field == 0 ? t.year : field == 1 ? t.month : t.day) = v;
        // A new month or year may have fewer days: 2024-01-31 with month 2 becomes 2024-02-29
        // instead of being refused. A day set directly is not shortened, so 31 in April fails. The
        // range tests keep days_in_month from being asked about a month or year that is not valid.
        if (field != 2 && t.month >= 1 && t.month <= 12 && t.year >= 1601) {
            t.day = static_cast<uint16_t>(std::min<int>(t.day, days_in_month(t.year, t.month)));
        }
    }
    // set_time clears m_typed, which would lose the first digit while type_digit is still waiting
    // for the second.
    const std::wstring typed = m_typed;
    const bool ok = set_time(t);
    m_typed = typed;
    return ok;
}

void DateTimePicker::step_field(int delta) {
    const int value = field_value(m_field);
    int low = 0;
    int high = 59;
    if (m_time_format) {
        high = m_field == 0 ? 23 : 59;
    } else if (m_field == 0) {
        // The year stops at its limits, whereas the other fields wrap around.
        set_field(0, std::clamp(value + delta, 1601, 30827));
        return;
    } else {
        low = 1;
        high = m_field == 1 ? 12 : days_in_month(m_value.year, m_value.month);
    }
    const int span = high - low + 1;
    // Month 12 plus 1 gives (11 + 1) % 12 = 0, so month 1. Minute 0 minus 1 gives -1 % 60 = -1,
    // and adding span makes it 59; without that the C++ remainder would stay negative.
    set_field(m_field, low + ((value - low + delta) % span + span) % span);
}

void DateTimePicker::type_digit(int digit) {
    if (m_typed.empty()) {
        // Must be taken before the first digit is applied, since that digit may already change
        // m_value. With 2 and then 5 in the hour field, the hour becomes 2, 25 is refused, and the
        // old hour comes back.
        m_before_typing = m_value;  // what a field that ends up no date or time goes back to
    }
    m_typed += static_cast<wchar_t>(L'0' + digit);
    const int value = std::stoi(m_typed);
    const auto whole = static_cast<size_t>(field_digits(m_time_format, m_field));
    if (m_typed.size() < whole) {
        // A year waits for its fourth digit. For the other fields a refused first digit does no
        // harm: 0 is no month, but m_typed keeps it, and a following 7 gives month 7.
        if (whole == 2) {
            set_field(m_field, value);  // shown at once; the next digit completes it
        }
        repaint();
        return;
    }
    if (!set_field(m_field, value)) {
        set_time(m_before_typing);  // dropped: no date or time
    }
    m_typed.clear();
    // The last field stays selected, and the next digit starts it afresh.
    if (m_field < 2) {
        ++m_field;
    }
    repaint();
}

// The clamp lets key_down pass m_field - 1 or + 1 unchecked at either end. Unfinished typing ends
// here, but a first digit already applied stays in m_value.
void DateTimePicker::select_field(int field) {
    m_field = std::clamp(field, 0, 2);
    m_typed.clear();
    repaint();
}

bool DateTimePicker::pen_down(Point point) {
    if (!is_shown() || !rect().contains(point)) {
        return false;
    }
    const Rect b = button_rect();
    if (b.contains(point)) {
        if (m_time_format) {
            step_field(point.y < b.top + b.height() / 2 ? 1 : -1);
        } else if (m_dropdown) {
            close_dropdown(false);
        } else {
            open_dropdown();
        }
        return true;
    }
    for (int field = 0; field < 3; ++field) {
        const Rect f = field_rect(field);
        // The fields are tried from left to right, so a press left of the text selects the first
        // one, and a press beyond the last still selects the last.
        if (point.x < f.right + 2 || field == 2) {
            select_field(field);
            break;
        }
    }
    return true;
}

bool DateTimePicker::key_down(uint32_t virtual_key, bool shift, bool ctrl) {
    // The popup takes no activation, so the keys still arrive here and are passed on. All of them
    // count as handled while it is open.
    if (m_dropdown) {
        if (virtual_key == VK_ESCAPE) {
            close_dropdown(false);
        } else if (virtual_key == VK_RETURN) {
            close_dropdown(true);
        } else {
            m_dropdown->calendar().key_down(virtual_key, shift, ctrl);
        }
        return true;
    }
    switch (virtual_key) {
        case VK_LEFT:
            select_field(m_field - 1);
            return true;
        case VK_RIGHT:
            select_field(m_field + 1);
            return true;
        case VK_UP:
        case VK_DOWN:
            // set_field preserves m_typed, so without this the next digit would be joined to those
            // typed before the step.
            m_typed.clear();
            step_field(virtual_key == VK_UP ? 1 : -1);
            return true;
        case VK_SPACE:
            if (!m_time_format) {
                open_dropdown();
                return true;
            }
            return false;
        default:
            if (virtual_key >= '0' && virtual_key <= '9') {
                type_digit(static_cast<int>(virtual_key - '0'));
                return true;
            }
            return false;
    }
}

void DateTimePicker::set_focus(bool focused) {
    if (!focused) {
        // Half-typed digits must not combine with ones typed after the focus returns.
        m_typed.clear();
    }
    DateWidget::set_focus(focused);
}

void DateTimePicker::open_dropdown() {
    if (m_dropdown || m_time_format || !owner()) {
        return;
    }
    // The place depends on the calendar's size, which is needed before the drop-down exists.
    MonthCalendar probe;
    const Size size = probe.min_size();
    const Point below = client_to_screen(owner(), {rect().left, rect().bottom});
    const Point above = client_to_screen(owner(), {rect().left, rect().top - size.height});
    // Below is preferred, and above is taken only if below runs off the screen and above fits.
    // With a screen 320 high, a calendar 150 high and a picker from 230 to 250, below would end at
    // 400, so it opens at 80.
    const Point at = below.y + size.height > get_screen_size().height && above.y >= 0 ? above : below;
    // The callback may hold this because the picker owns the drop-down and so outlives it.
    m_dropdown = std::make_unique<DateDropDown>(owner(), at, m_value, m_colours,
                                                [this](bool chosen) { close_dropdown(chosen); });
}

void DateTimePicker::close_dropdown(bool take_date) {
    if (!m_dropdown) {
        return;
    }
    // Copied first, because the reset destroys the calendar. This may run inside the drop-down's
    // own callback, so nothing of the drop-down is used after the reset.
    const SYSTEMTIME chosen = m_dropdown->calendar().get_time();
    m_dropdown.reset();
    if (take_date) {
        // Only the date parts are taken over; the hour, minute and second stay as they were.
        SYSTEMTIME t = m_value;
        t.year = chosen.year;
        t.month = chosen.month;
        t.day = chosen.day;
        set_time(t);
    }
    repaint();
}

MonthCalendar* DateTimePicker::dropped_calendar() const {
    return m_dropdown ? &m_dropdown->calendar() : nullptr;
}

WindowId DateTimePicker::dropped_window() const {
    return m_dropdown ? m_dropdown->window() : WindowId{};
}

std::unique_ptr<DateWidget> create_date_widget(const std::string& class_name, uint32_t style) {
    if (class_name == kMonthCalendarClass) {
        return std::make_unique<MonthCalendar>();
    }
    if (class_name == kDateTimePickerClass) {
        // The whole mask is compared because in the common controls DTS_TIMEFORMAT has more than
        // one bit and shares one with DTS_UPDOWN.
        return std::make_unique<DateTimePicker>((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT);
    }
    return nullptr;
}

}  // namespace device
