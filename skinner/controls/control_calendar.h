#pragma once
// A month calendar, a date picker or a time picker over the control's rectangle, keeping a DateTime in
// step with it. The skin's "Appearance" chooses the kind ("Calendar", the default and the fallback for
// an unknown name; "DatePicker"; "TimePicker") and four colours the calendar's look ("Background",
// "TitleBackground", "Text", "TitleText"). The device layer's widget draws and edits; this control
// places it, passes the pen, keys and focus to it, and lets Tab leave it (Shift+Tab backwards; Ctrl+Tab
// stays). A month calendar always has its natural size plus a 2-pixel border on each side, whatever the
// skin says. The value starts as the current local time and survives a refresh. UI thread only.
#include <memory>
#include <string>

#include "device/widgets/date_widget.h"
#include "foundation/date_time.h"
#include "skinner/forms/control.h"

namespace skinner {

class ControlCalendar;

// The widget part of a calendar control, remade on every property refresh.
class ControlCalendarImpl {
  public:
    ControlCalendarImpl(ControlCalendar* calendar, const std::wstring& appearance);
    device::DateWidget& widget() { return *m_widget; }
    bool is_month_calendar() const { return m_month_calendar; }

  private:
    std::unique_ptr<device::DateWidget> m_widget;
    bool m_month_calendar = true;
};

class ControlCalendar : public Control {
  public:
    static constexpr int kBorder = 2;

    ControlCalendar(Container* container, const std::wstring& id, int kind = 0);
    ~ControlCalendar() override;

    DateTime get_time() const;
    void set_time(const DateTime& value);
    const std::wstring& get_appearance() const { return m_appearance; }
    // The widget, for those that look at it closely (tests); none before the properties are read.
    device::DateWidget* get_widget() const { return m_impl ? &m_impl->widget() : nullptr; }

    void on_focus_gained() override;
    void on_focus_lost(Control* new_focus) override;
    void on_visibility_changed(bool visible) override;
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    void on_left_down(Point p, bool double_click) override;
    void on_left_up(Point p, bool flag) override;
    bool on_key_down(Key key) override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    void read_properties();

    SkinColor m_background;
    SkinColor m_title_background;
    SkinColor m_text;
    SkinColor m_title_text;
    std::wstring m_appearance;
    std::unique_ptr<ControlCalendarImpl> m_impl;
    DateTime m_time;
};

}  // namespace skinner
