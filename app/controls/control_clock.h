#pragma once
// The time display: an LCD text of the elapsed or the remaining time of what plays or records, as
// minutes:seconds below an hour and hours:minutes from an hour on, with three indicators (the skin's
// disabled looks) telling which time is shown and which unit pair the digits are. The children live in
// the panel's template form ("lcdClock", "chkMode", "chkHours", "chkMinutes"). UI thread only.
#include <string>

#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_lcd.h"
#include "skinner/controls/control_panel.h"

// What the clock shows for a number of seconds: the text and the two unit indicators. A value that is
// not a number, infinite or negative counts as 0 (a recorder that does not know its rate yet); values
// beyond the integer range count as its largest value.
struct ClockFace {
    std::wstring text;
    bool hours = false;
    bool minutes = false;
    bool operator==(const ClockFace&) const = default;
};
ClockFace clock_face(double seconds);

class ControlClock : public skinner::ControlPanel {
  public:
    ControlClock(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlClock() override;

    void show_time(double elapsed_seconds, double remaining_seconds);
    bool shows_elapsed() const { return !m_mode.is_checked(); }
    // Toggles the mode when `state` is the current one ("chkMode" checked = the remaining time).
    void set_mode(bool state);

    const std::wstring& get_text() const { return m_digits.get_text(); }
    bool hours_shown() const { return m_hours.is_checked(); }
    bool minutes_shown() const { return m_minutes.is_checked(); }

  private:
    void redraw();

    skinner::ControlLCD m_digits;
    skinner::ControlCheckBox m_mode;
    skinner::ControlCheckBox m_hours;
    skinner::ControlCheckBox m_minutes;
    double m_elapsed = 0.0;
    double m_remaining = 0.0;
};
