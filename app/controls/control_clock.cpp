/*
 * Turns a pair of second counts into the panel's digits and indicator states. show_time stores
 * both times and redraws, set_mode flips which of them is shown, and redraw passes the chosen one
 * through clock_face and copies the result into the child controls.
 */
#include "app/controls/control_clock.h"

#include <climits>
#include <cmath>

#include "document/helpers/texts.h"

ClockFace clock_face(double seconds) {
    int s = 0;
    // The range test comes before the cast, because converting a double outside int's range is
    // undefined. Fractions are dropped, so 59.9 counts as 59.
    if (std::isfinite(seconds) && seconds > 0.0) {
        s = seconds >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(seconds);
    }
    const int h = s / 3600;
    const int m = (s % 3600) / 60;
    const int sec = s % 60;
    ClockFace face;
    face.hours = h != 0;
    // At zero neither indicator is set, while 3725 seconds give hours 1 and minutes 2 with only
    // `hours` set.
    face.minutes = h == 0 && (m != 0 || sec != 0);
    face.text = h == 0 ? two_digit_text(m) + L":" + two_digit_text(sec)
                       : two_digit_text(h) + L":" + two_digit_text(m);
    return face;
}

ControlClock::ControlClock(skinner::Container* container, const std::wstring& name, int kind)
    : skinner::ControlPanel(container, name, kind),
      m_digits(&inner(), L"lcdClock", 0),
      m_mode(&inner(), L"chkMode", 0),
      m_hours(&inner(), L"chkHours", 0),
      m_minutes(&inner(), L"chkMinutes", 0) {
    m_mode.set_enabled(false);
    m_hours.set_enabled(false);
    m_minutes.set_enabled(false);
}

ControlClock::~ControlClock() = default;

void ControlClock::show_time(double elapsed_seconds, double remaining_seconds) {
    m_elapsed = elapsed_seconds;
    m_remaining = remaining_seconds;
    redraw();
}

void ControlClock::set_mode(bool state) {
    if (state == m_mode.is_checked()) {
        m_mode.set_checked(!state);
        redraw();
    }
}

void ControlClock::redraw() {
    const ClockFace face = clock_face(m_mode.is_checked() ? m_remaining : m_elapsed);
    if (m_hours.is_checked() != face.hours) {
        m_hours.set_checked(face.hours);
    }
    if (m_minutes.is_checked() != face.minutes) {
        m_minutes.set_checked(face.minutes);
    }
    m_digits.set_text(face.text);
}
