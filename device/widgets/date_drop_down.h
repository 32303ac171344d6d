#pragma once
// Private to device/widgets: the drop-down of a date picker, a tool window (it takes no activation)
// holding a month calendar, which holds the pen capture while open: a press outside it, or the capture
// going elsewhere, closes it.
#include <functional>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/widgets/month_calendar.h"
#include "device/window/message.h"

namespace device {

class DateDropDown {
  public:
    // `closed(chosen)` is called once, when the drop-down closes: chosen is true for a day tapped.
    DateDropDown(WindowId owner, Point screen_point, const SYSTEMTIME& value, const Colour colours[6],
                 std::function<void(bool chosen)> closed);
    ~DateDropDown();
    DateDropDown(const DateDropDown&) = delete;
    DateDropDown& operator=(const DateDropDown&) = delete;

    MonthCalendar& calendar() { return m_calendar; }
    WindowId window() const { return m_window; }
    // Ends it (once): the owner's callback runs, which may delete this object.
    void finish(bool chosen);

  private:
    static LResult procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam);

    MonthCalendar m_calendar;
    WindowId m_window;
    std::function<void(bool)> m_closed;
    bool m_finished = false;
};

}  // namespace device
