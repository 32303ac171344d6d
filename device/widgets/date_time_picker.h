#pragma once
// The date picker and the time picker: one line showing the date as YYYY-MM-DD or the time as HH:MM:SS
// (24 hours), one field of it selected while focused, and a button at the right end.
//
// Keys: Left and Right select the field; Up and Down step it (days, months, hours, minutes and seconds
// wrap around, the year stops at 1601 and 30827; a day the new month lacks becomes its last); digits
// type the field, which takes the value once it is whole (four digits for the year, two otherwise) and
// then selects the next one; a value that is no date or time is dropped. The pen selects a field. The
// time picker's button steps the field (upper half up, lower half down); the date picker's drops down a
// month calendar below it (above when there is no room), as does Space. In the drop-down a tapped day,
// or Enter after the calendar's keys, becomes the date and closes it; Escape, a tap outside it or the
// button close it without a change.
#include <memory>

#include "device/widgets/date_widget.h"
#include "device/widgets/month_calendar.h"

namespace device {

class DateDropDown;

class DateTimePicker : public DateWidget {
  public:
    explicit DateTimePicker(bool time_format);
    ~DateTimePicker() override;

    bool set_time(const SYSTEMTIME& time) override;
    SYSTEMTIME get_time() const override { return m_value; }
    Colour set_colour(int index, Colour colour) override;
    Size min_size() const override;
    void paint(DcId dc) override;
    bool pen_down(Point point) override;
    bool key_down(uint32_t virtual_key, bool shift, bool ctrl) override;
    void set_focus(bool focused) override;

    bool is_time_format() const { return m_time_format; }
    int selected_field() const { return m_field; }
    // The shown text ("2024-02-29" or "13:05:09").
    std::wstring text() const;
    // Where field i (0..2) and the button lie, in owner's-window coordinates.
    Rect field_rect(int field) const;
    Rect button_rect() const;
    // The open drop-down's calendar, or none (DTM_GETMONTHCAL).
    MonthCalendar* dropped_calendar() const;
    WindowId dropped_window() const;

    void open_dropdown();
    void close_dropdown(bool take_date);

  private:
    int field_value(int field) const;
    bool set_field(int field, int value);
    void step_field(int delta);
    void type_digit(int digit);
    void select_field(int field);

    bool m_time_format;
    SYSTEMTIME m_value;
    int m_field = 0;
    std::wstring m_typed;
    SYSTEMTIME m_before_typing;
    Colour m_colours[6];
    std::unique_ptr<DateDropDown> m_dropdown;
};

}  // namespace device
