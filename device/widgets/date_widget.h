#pragma once
// The handheld's date controls, drawn by the device layer itself: the month calendar ("SysMonthCal32")
// and the date and time pickers ("SysDateTimePick32", with DTS_TIMEFORMAT for the time). A widget is
// placed over a rectangle of its owner's window, drawn into the owner's device context when the owner
// paints, and fed the owner's pen and keys; it asks its owner to repaint through a callback.
//
// Values are SYSTEMTIMEs of local time. A calendar keeps the time of day it was given; a picker shows
// and edits the date (YYYY-MM-DD) or the time (HH:MM:SS, 24 hours). Tab is never used by a widget, so
// its owner moves the focus. Colours are set by the month calendar's MCSC_ indexes; a date picker hands
// them to the calendar it drops down. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/base/geometry.h"
#include "device/base/system_time.h"
#include "device/base/window_id.h"
#include "device/gdi/colour.h"
#include "device/gdi/gdi_ids.h"

namespace device {

inline constexpr const char* kMonthCalendarClass = "SysMonthCal32";
inline constexpr const char* kDateTimePickerClass = "SysDateTimePick32";
inline constexpr uint32_t DTS_TIMEFORMAT = 0x0009;

// Colour indexes.
inline constexpr int MCSC_BACKGROUND = 0;
inline constexpr int MCSC_TEXT = 1;
inline constexpr int MCSC_TITLEBK = 2;
inline constexpr int MCSC_TITLETEXT = 3;
inline constexpr int MCSC_MONTHBK = 4;
inline constexpr int MCSC_TRAILINGTEXT = 5;

class DateWidget {
  public:
    virtual ~DateWidget() = default;
    DateWidget(const DateWidget&) = delete;
    DateWidget& operator=(const DateWidget&) = delete;

    // False (nothing changes) for a time that is not valid.
    virtual bool set_time(const SYSTEMTIME& time) = 0;
    virtual SYSTEMTIME get_time() const = 0;
    // Answers the colour the index had; nothing for an unknown index.
    virtual Colour set_colour(int index, Colour colour) = 0;
    // The smallest size that shows the widget whole.
    virtual Size min_size() const = 0;

    // Owner's-window coordinates.
    void place(const Rect& rect) { m_rect = rect; }
    const Rect& rect() const { return m_rect; }
    void show(bool shown) { m_shown = shown; }
    bool is_shown() const { return m_shown; }
    virtual void set_focus(bool focused) {
        m_focused = focused;
        repaint();
    }
    bool has_focus() const { return m_focused; }
    // The owner's window, where a drop-down opens; and how the widget asks the owner to repaint.
    void set_owner(WindowId window, std::function<void()> repaint) {
        m_owner = window;
        m_repaint = std::move(repaint);
    }

    // Draws into the owner's DC over `rect()` when shown.
    virtual void paint(DcId dc) = 0;
    // Pen and keys in owner's-window coordinates; answers whether the widget used them.
    virtual bool pen_down(Point point) = 0;
    virtual bool pen_up(Point /*point*/) { return false; }
    // `virtual_key`: the device's key codes; digits are '0'..'9'.
    virtual bool key_down(uint32_t virtual_key, bool shift, bool ctrl) = 0;

  protected:
    DateWidget() = default;
    void repaint() const {
        if (m_repaint) {
            m_repaint();
        }
    }
    WindowId owner() const { return m_owner; }
    bool m_focused = false;

  private:
    Rect m_rect;
    bool m_shown = true;
    WindowId m_owner;
    std::function<void()> m_repaint;
};

// The widget of a window class and style, as the handheld made them; none for another class.
std::unique_ptr<DateWidget> create_date_widget(const std::string& class_name, uint32_t style);

}  // namespace device
