/*
 * Puts a device date widget behind a skin control. Reading the properties builds a new widget for
 * the chosen appearance and gives it the colours, visibility, focus and value; set_rect gives it
 * its place, and from then on painting, pen, keys and focus are passed on to it. While a widget
 * exists it holds the current value, and m_time answers when there is none. The value is therefore
 * carried from the old widget to the new one on each refresh.
 */
#include "skinner/controls/control_calendar.h"

#include "device/window/virtual_keys.h"
#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"
#include "skinner/forms/container.h"
#include "skinner/forms/form.h"

namespace skinner {
namespace {

constexpr int kShift = 1;
constexpr int kCtrl = 2;

// The device's key for the keys a date widget uses (0 for the others).
uint32_t virtual_key_of(Key key) {
    if (key >= KEY_0 && key <= KEY_9) {
        // The virtual key codes of the digits are their character codes, so KEY_5 becomes '5'
        // (0x35). This relies on KEY_0 to KEY_9 being consecutive.
        return static_cast<uint32_t>('0' + (key - KEY_0));
    }
    switch (key) {
        case KEY_LEFT:
            return device::VK_LEFT;
        case KEY_RIGHT:
            return device::VK_RIGHT;
        case KEY_UP:
            return device::VK_UP;
        case KEY_DOWN:
            return device::VK_DOWN;
        case KEY_PAGE_UP:
            return device::VK_PRIOR;
        case KEY_PAGE_DOWN:
            return device::VK_NEXT;
        case KEY_HOME:
            return device::VK_HOME;
        case KEY_END:
            return device::VK_END;
        case KEY_ENTER:
            return device::VK_RETURN;
        case KEY_ESCAPE:
            return device::VK_ESCAPE;
        case KEY_SPACE:
            return device::VK_SPACE;
        default:
            // Zero marks a key that is not meant for the widget; on_key_down then reports it as
            // unhandled.
            return 0;
    }
}

}  // namespace

// The kind is fixed when the widget is created, so another appearance needs a new object.
// m_month_calendar starts as true and is cleared for the two pickers; set_rect uses it to choose
// between natural and given size.
ControlCalendarImpl::ControlCalendarImpl(ControlCalendar* calendar, const std::wstring& appearance) {
    if (appearance == L"DatePicker") {
        m_widget = device::create_date_widget(device::kDateTimePickerClass, 0);
        m_month_calendar = false;
    } else if (appearance == L"TimePicker") {
        m_widget = device::create_date_widget(device::kDateTimePickerClass, device::DTS_TIMEFORMAT);
        m_month_calendar = false;
    } else {
        // "Calendar", and any name the table lacks: a month calendar rather than nothing.
        m_widget = device::create_date_widget(device::kMonthCalendarClass, 0);
    }
    Form* form = calendar->get_form();
    // The callback captures the calendar as a raw pointer. That holds because the calendar owns
    // this object, so the widget goes before the calendar's memory does.
    m_widget->set_owner(form != nullptr ? form->get_window() : device::WindowId{},
                        [calendar] { calendar->invalidate(); });
}

ControlCalendar::ControlCalendar(Container* container, const std::wstring& id, int kind)
    : Control(container, id, kind), m_time(DateTime::now()) {
    // Untouched, the value is now (a zero date would read back as 1601 and fail every later check).
    read_properties();
    relayout();
}

ControlCalendar::~ControlCalendar() = default;

DateTime ControlCalendar::get_time() const {
    if (!m_impl) {
        return m_time;
    }
    // The user edits the value inside the widget, and those edits are not copied to m_time, so the
    // widget has to be asked.
    return DateTime(m_impl->widget().get_time());
}

void ControlCalendar::set_time(const DateTime& value) {
    m_time = value;
    if (m_impl) {
        m_impl->widget().set_time(value.systemtime());
    }
}

void ControlCalendar::refresh_properties() {
    read_common_properties();
    read_properties();
}

void ControlCalendar::read_properties() {
    // The value must be taken before m_impl is replaced below, since the old widget holds what the
    // user entered. On the first call there is no widget yet and this gives the time set by the
    // constructor.
    const DateTime value = get_time();
    m_appearance = get_string_property(L"Appearance", L"Calendar");
    m_background = get_color_property(L"Background", SkinColor{});
    m_title_background = get_color_property(L"TitleBackground", SkinColor{});
    m_text = get_color_property(L"Text", SkinColor{});
    m_title_text = get_color_property(L"TitleText", SkinColor{});
    // The old widget is destroyed here, so a pointer kept from get_widget() does not outlast a
    // refresh.
    m_impl = std::make_unique<ControlCalendarImpl>(this, m_appearance);
    device::DateWidget& widget = m_impl->widget();
    widget.set_colour(device::MCSC_TEXT, gdi_colour(m_text));
    widget.set_colour(device::MCSC_TITLETEXT, gdi_colour(m_title_text));
    widget.set_colour(device::MCSC_MONTHBK, gdi_colour(m_background));
    widget.set_colour(device::MCSC_TITLEBK, gdi_colour(m_title_background));
    // A new widget knows nothing of the control's state, so visibility, focus and value are handed
    // over again.
    widget.show(is_visible());
    widget.set_focus(has_focus());
    set_time(value);
    // The new widget has no place until set_rect gives it one, and a changed appearance can also
    // change the control's size.
    relayout();
}

void ControlCalendar::on_focus_gained() {
    if (m_impl) {
        m_impl->widget().set_focus(true);
    }
    invalidate();
}

void ControlCalendar::on_focus_lost(Control*) {
    if (m_impl) {
        m_impl->widget().set_focus(false);
    }
    invalidate();
}

void ControlCalendar::on_visibility_changed(bool visible) {
    if (m_impl) {
        m_impl->widget().show(visible);
    }
}

void ControlCalendar::set_rect(Point position, Point size) {
    // Without a widget there is no natural size to work from, so not even the control's own
    // rectangle is changed.
    if (!m_impl) {
        return;
    }
    device::DateWidget& widget = m_impl->widget();
    if (m_impl->is_month_calendar()) {
        const device::Size natural = widget.min_size();
        // The requested size is ignored here. A natural size of 160 by 140 makes the control 164
        // by 144, with the widget 2 pixels in from the left and top.
        Control::set_rect(position, {natural.width + 2 * kBorder, natural.height + 2 * kBorder});
        widget.place(device::Rect::from_size(position.x + kBorder, position.y + kBorder, natural.width,
                                             natural.height));
    } else {
        Control::set_rect(position, size);
        widget.place(device::Rect::from_size(position.x, position.y, size.x, size.y));
    }
}

void ControlCalendar::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    if (m_impl) {
        // The widget is painted first, so whatever the base class draws lands on top of it.
        m_impl->widget().paint(canvas.dc());
    }
    Control::paint(canvas, clip_origin, clip_size);
}

void ControlCalendar::on_left_down(Point p, bool) {
    // The widget takes the pen, and the focus follows it.
    if (!has_focus() && get_want_focus()) {
        set_focus();
    }
    if (m_impl) {
        m_impl->widget().pen_down(p);
    }
}

void ControlCalendar::on_left_up(Point p, bool) {
    if (m_impl) {
        m_impl->widget().pen_up(p);
    }
}

bool ControlCalendar::on_key_down(Key key) {
    // Tab is dealt with before the widget sees it, or the focus could not leave the calendar.
    // Plain Tab passes true to move_focus and Shift+Tab passes false.
    if (key == KEY_TAB) {
        if (!is_modifier_down(kCtrl)) {
            get_container()->move_focus(!is_modifier_down(kShift));
        }
        return true;  // Ctrl+Tab stays inside
    }
    const uint32_t vk = virtual_key_of(key);
    // The order of the tests matters: a missing widget or an unmapped key gives false before the
    // widget is touched. Otherwise the widget decides whether the key was used.
    return m_impl && vk != 0 &&
           m_impl->widget().key_down(vk, is_modifier_down(kShift), is_modifier_down(kCtrl));
}

}  // namespace skinner
