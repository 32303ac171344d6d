/*
 * Wraps a MonthCalendar in a captured popup window and reports once how it was closed. The
 * constructor stores the object in the window's data, where the static procedure finds it again
 * for painting and pen presses. A chosen day, a press outside, a lost capture and a close request
 * all end in finish, whose callback may destroy the object, so no code touches the object after
 * that call.
 */
#include "device/widgets/date_drop_down.h"

#include "device/shell/shell_style.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/paint.h"
#include "device/window/window.h"

namespace device {
namespace {

constexpr const char* kDropDownClass = "TlxDateDropDown";

DateDropDown* of(WindowId window) {
    return reinterpret_cast<DateDropDown*>(get_window_data(window));
}

}  // namespace

DateDropDown::DateDropDown(WindowId owner, Point screen_point, const SYSTEMTIME& value,
                           const Colour colours[6], std::function<void(bool chosen)> closed)
    : m_closed(std::move(closed)) {
    if (!is_class_registered(kDropDownClass)) {
        register_class({kDropDownClass, &DateDropDown::procedure, 0});
    }
    m_calendar.set_time(value);
    for (int i = 0; i < 6; ++i) {
        m_calendar.set_colour(i, colours[i]);
    }
    const Size size = m_calendar.min_size();
    m_calendar.place(Rect::from_size(0, 0, size.width, size.height));
    CreateParams params;
    params.class_name = kDropDownClass;
    params.style = WS_POPUP | WS_BORDER;
    params.ex_style = WS_EX_TOOLWINDOW;
    params.rect = Rect::from_size(screen_point.x, screen_point.y, size.width, size.height);
    params.parent = get_top_level(owner);
    m_window = create_window(params);
    set_window_data(m_window, reinterpret_cast<intptr_t>(this));
    const WindowId window = m_window;
    // Captures the window id by value, so a repaint request does not reach through this object.
    m_calendar.set_owner(window, [window] { invalidate_rect(window, std::nullopt, false); });
    m_calendar.on_day_chosen([this] { finish(true); });
    show_window(m_window, ShowCommand::ShowNoActivate);
    set_capture(m_window);
}

DateDropDown::~DateDropDown() {
    // Set before the window goes, so that a finish reached during the teardown does not run the
    // callback.
    m_finished = true;
    if (is_window(m_window)) {
        set_window_data(m_window, 0);
        destroy_window(m_window);
    }
}

void DateDropDown::finish(bool chosen) {
    if (m_finished) {
        return;
    }
    // Set before the callback: closing the window can bring a capture change that leads back here.
    m_finished = true;
    m_closed(chosen);  // may delete this
}

LResult DateDropDown::procedure(WindowId window, uint32_t message, WParam wparam, LParam lparam) {
    DateDropDown* self = of(window);
    // Null once the destructor has cleared the window data, so messages sent by destroy_window get
    // the default handling.
    if (self == nullptr) {
        return default_window_proc(window, message, wparam, lparam);
    }
    switch (message) {
        case WM_PAINT: {
            shell_style::ShellPaint paint(window);
            if (paint.dc()) {
                self->m_calendar.paint(paint.dc());
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const Point p = point_from_lparam(lparam);
            // The capture also delivers presses outside the window. The calendar is placed at 0,0,
            // so client coordinates serve as its own.
            if (!get_client_rect(window).contains(p)) {
                self->finish(false);  // a press outside
                return 0;
            }
            // A tapped day may run finish and delete self, so nothing may use self after this.
            self->m_calendar.pen_down(p);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // The parameter names the window that gains the capture; taking it again for this same
            // window does not close the drop-down.
            if (window_from_param(lparam) != window) {
                self->finish(false);
            }
            return 0;
        case WM_CLOSE:
            self->finish(false);
            return 0;
        default:
            return default_window_proc(window, message, wparam, lparam);
    }
}

}  // namespace device
