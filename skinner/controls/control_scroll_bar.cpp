/*
 * Turns presses, held buttons and track drags into a whole-number position and lays out five
 * buttons to show it. Button::act and drag_track both end in set_position, which clamps, reports
 * and calls layout. Range, page and skin changes pass through it too, with force set, because the
 * parts can move while the position stays the same. layout maps the position to pixels and
 * drag_track maps pixels back, so the two must agree on the room in which the track travels.
 */
#include "skinner/controls/control_scroll_bar.h"

#include <algorithm>

namespace skinner {

namespace {

int truncated(double value) {
    return static_cast<int>(value);
}

// A point's coordinate on the bar's axis, and the one across it.
int along(Point p, bool vertical) {
    return vertical ? p.y : p.x;
}
int across(Point p, bool vertical) {
    return vertical ? p.x : p.y;
}
// The inverse of along and across: putting a point's two coordinates back together with the same
// flag gives the same point.
Point make_point(int along_axis, int across_axis, bool vertical) {
    return vertical ? Point{across_axis, along_axis} : Point{along_axis, across_axis};
}

}  // namespace

// --- the buttons

ControlScrollBar::Button::Button(ControlScrollBar& bar, Part part, const std::wstring& kind_name)
    : ControlButton(&bar.inner(), kind_name, 1), m_bar(bar), m_part(part) {
    set_want_focus(false);
}

// Leaves the limits to set_position, so a step or page near an end just stops there. The track has
// no step of its own; on_mouse_move moves it.
void ControlScrollBar::Button::act() {
    switch (m_part) {
        case Part::MinButton:
            m_bar.set_position(m_bar.get_position_value() - m_bar.get_step());
            break;
        case Part::MaxButton:
            m_bar.set_position(m_bar.get_position_value() + m_bar.get_step());
            break;
        case Part::LowPage:
            m_bar.set_position(m_bar.get_position_value() - m_bar.get_page());
            break;
        case Part::HighPage:
            m_bar.set_position(m_bar.get_position_value() + m_bar.get_page());
            break;
        case Part::Track:
            break;
    }
}

void ControlScrollBar::Button::on_left_down(Point p, bool flag) {
    if (m_repeat_interval > 0) {
        // Five timer ticks bring this to 0 and the sixth to -1, where on_timer begins to act: six
        // ticks of 0.1 s make the 0.6 s wait.
        m_countdown = 5;
        start_timer(m_repeat_interval);
    }
    const Point origin = get_position();
    // Where in the button the pen went down; drag_track takes it off again, so the track does not
    // jump to put its edge under the pen.
    m_grab = {p.x - origin.x, p.y - origin.y};
    act();
    ControlButton::on_left_down(p, flag);
}

void ControlScrollBar::Button::on_left_up(Point p, bool flag) {
    stop_timer();
    ControlButton::on_left_up(p, flag);
}

void ControlScrollBar::Button::on_mouse_move(Point p) {
    // The base goes first, so is_pressed below reflects this move.
    ControlButton::on_mouse_move(p);
    if (m_part == Part::Track && is_pressed()) {
        m_bar.drag_track(p, m_grab);
    }
}

void ControlScrollBar::Button::on_timer(int) {
    // While the button is not pressed the countdown stands still and nothing repeats, though the
    // timer keeps running until on_left_up.
    if (!is_pressed()) {
        return;
    }
    --m_countdown;
    if (m_countdown < 0 && is_enabled()) {
        act();
    }
}

// --- the bar

ControlScrollBar::ControlScrollBar(Container* container, const std::wstring& kind_name, int kind)
    : ControlPanel(container, kind_name, kind) {
    m_min_button = std::make_unique<Button>(*this, Part::MinButton, get_string_property(L"KindMin", L""));
    m_max_button = std::make_unique<Button>(*this, Part::MaxButton, get_string_property(L"KindMax", L""));
    m_low_page = std::make_unique<Button>(*this, Part::LowPage, get_string_property(L"KindSpace", L""));
    m_high_page = std::make_unique<Button>(*this, Part::HighPage, get_string_property(L"KindSpace", L""));
    // The track is made last: layout takes a null m_track to mean that the bar is still being
    // built, so the other four must exist once it is set.
    m_track = std::make_unique<Button>(*this, Part::Track, get_string_property(L"KindTrack", L""));
    read_bar_properties();
    layout(get_position(), get_size());
}

ControlScrollBar::~ControlScrollBar() = default;

ControlScrollBar::Button& ControlScrollBar::part(Part which) {
    switch (which) {
        case Part::MinButton:
            return *m_min_button;
        case Part::MaxButton:
            return *m_max_button;
        case Part::LowPage:
            return *m_low_page;
        case Part::HighPage:
            return *m_high_page;
        case Part::Track:
            break;
    }
    return *m_track;
}

void ControlScrollBar::read_bar_properties() {
    m_vertical = get_integer_property(L"Vertical", 0) != 0;
    const int min_size = get_scaled_integer_property(L"MinButtonSize", 0);
    const int max_size = get_scaled_integer_property(L"MaxButtonSize", 0);
    // The same length on both axes, so along finds it whichever way the bar runs.
    m_min_button_size = {min_size, min_size};
    m_max_button_size = {max_size, max_size};
    // The current values are the fallbacks, so a range or page set by code survives a refresh when
    // the skin names none.
    m_min = get_integer_property(L"Min", m_min);
    m_max = get_integer_property(L"Max", m_max);
    m_page = get_integer_property(L"Page", m_page);
    // Forced, because the direction or the button sizes may have changed while the position did
    // not.
    set_position(m_position, true);
}

void ControlScrollBar::refresh_properties() {
    ControlPanel::refresh_properties();
    read_bar_properties();
}

void ControlScrollBar::set_position(int position, bool force) {
    if (m_max < m_min) {
        m_max = m_min;
    }
    // Needs max at or above min, which the step before ensures, since std::clamp requires ordered
    // bounds. The cut page is stored and does not grow back with the range, so set the range
    // before the page.
    m_page = std::clamp(m_page, 0, m_max - m_min);
    // With a range of 0 to 100 and a page of 10, a request for 95 gives 90, the last position that
    // shows a full page.
    const int fresh = std::min(std::max(position, m_min), m_max - m_page);
    if (fresh != m_position) {
        m_position = fresh;
        // The listener runs before the buttons move. If it sets another position itself, the
        // layout after it still uses the latest one.
        on_position_changed();
        layout(get_position(), get_size());
    } else if (force) {
        layout(get_position(), get_size());
    }
}

void ControlScrollBar::set_range(int min, int max) {
    if (min == m_min && max == m_max) {
        return;
    }
    m_min = min;
    m_max = max;
    set_position(m_position, true);
    invalidate();
}

void ControlScrollBar::set_page(int page) {
    if (page == m_page) {
        return;
    }
    m_page = page;
    set_position(m_position, true);
}

void ControlScrollBar::set_rect(Point position, Point size) {
    layout(position, size);
}

// The pixels the track's start and the page's share of the track divide between them, worked out
// as in layout but without its floor of zero. The track's fixed part is left out because it takes
// room at any position.
int ControlScrollBar::travel() const {
    const Point size = get_size();
    const Point fixed =
        m_track ? m_track->get_state_styles()[ButtonStyles::Normal].picture.get_fixed_size() : Point{0, 0};
    return along(size, m_vertical) - along(m_min_button_size, m_vertical) -
           along(m_max_button_size, m_vertical) - along(fixed, m_vertical);
}

void ControlScrollBar::layout(Point position, Point size) {
    // set_rect would call layout again without end, so the rectangle is stored directly.
    set_rect_without_layout(position, size);
    if (!m_track) {
        return;  // still being built
    }
    const bool v_axis = m_vertical;
    // These stand for an empty range: position at the start and a page that fills everything, so
    // the track covers all the space between the end buttons.
    double v = 0.0;
    double f = 1.0;
    if (m_max != m_min) {
        v = static_cast<double>(m_position - m_min) / (m_max - m_min);
        f = static_cast<double>(m_page) / (m_max - m_min);
    }
    const int length = along(size, v_axis);
    const int thickness = across(size, v_axis);
    // With no length, the page areas and the track shrink to nothing; the end buttons move to the
    // origin but keep their size.
    if (length <= 0) {
        m_min_button->set_rect({0, 0}, m_min_button->get_size());
        m_max_button->set_rect({0, 0}, m_max_button->get_size());
        m_low_page->set_rect({0, 0}, {0, 0});
        m_track->set_rect({0, 0}, {0, 0});
        m_high_page->set_rect({0, 0}, {0, 0});
        return;
    }
    const int start = along(position, v_axis);
    const int side = across(position, v_axis);
    const int min_size = along(m_min_button_size, v_axis);
    const int max_size = along(m_max_button_size, v_axis);
    const int fixed =
        along(m_track->get_state_styles()[ButtonStyles::Normal].picture.get_fixed_size(), v_axis);
    // Example: length 120, end buttons of 10, a fixed part of 20, range 0 to 100, page 25,
    // position 25. The room is 80, so the low page area is 10 to 30, the high one 70 to 110, and
    // the track fills 30 to 70.
    const int room = std::max(length - max_size - fixed - min_size, 0);
    const int track_start = truncated(room * v + start + min_size);
    const int high_length = truncated(room * (1 - v - f));
    const int end = start + length - max_size;
    // The track's length is what the two page areas leave, so it takes up the pixels lost in
    // rounding and the parts meet without a gap.
    m_track_size = make_point(end - high_length - track_start, thickness, v_axis);
    m_min_button->set_rect(make_point(start, side, v_axis), make_point(min_size, thickness, v_axis));
    m_max_button->set_rect(make_point(end, side, v_axis), make_point(max_size, thickness, v_axis));
    m_low_page->set_rect(make_point(start + min_size, side, v_axis),
                         make_point(track_start - (start + min_size), thickness, v_axis));
    m_track->set_rect(make_point(track_start, side, v_axis), m_track_size);
    m_high_page->set_rect(make_point(end - high_length, side, v_axis),
                          make_point(high_length, thickness, v_axis));
}

void ControlScrollBar::drag_track(Point pen, Point grab) {
    const int room = travel();
    double fraction = 0.0;
    if (room != 0) {
        // The track start the pen asks for, counted from the end of the min button; this undoes
        // track_start in layout.
        const int offset = along(pen, m_vertical) - along(grab, m_vertical) -
                           along(get_position(), m_vertical) - along(m_min_button_size, m_vertical);
        fraction = std::clamp(static_cast<double>(offset) / room, 0.0, 1.0);
    }
    // With a room of 80 and a range of 0 to 100, an offset of 20 gives 0.25 and position 25.
    // set_position then holds it to max - page.
    set_position(m_min + truncated((m_max - m_min) * fraction));
}

}  // namespace skinner
