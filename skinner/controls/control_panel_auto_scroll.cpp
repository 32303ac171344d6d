/*
 * Works out which scroll bars a content needs and splits the panel's area between the view and the
 * bars. layout_view stores the view's origin and size and shows or hides the bars;
 * place_scroll_bars computes their rectangles from those stored values, so it has to run after it.
 */
#include "skinner/controls/control_panel_auto_scroll.h"

namespace skinner {

ControlPanelAutoScroll::ControlPanelAutoScroll(Container* container, const std::wstring& name, int kind)
    : ControlPanel(container, name, kind) {
    m_vertical = std::make_unique<ControlScrollBar>(&inner(), get_string_property(L"KindScroll", L""), 1);
    m_horizontal = std::make_unique<ControlScrollBar>(&inner(), get_string_property(L"KindHScroll", L""), 1);
    m_vertical->set_want_focus(false);
    m_horizontal->set_want_focus(false);
    read_auto_scroll_properties();
}

// The bars are members here, so they are destroyed before the base class's inner container, in
// which they were created.
ControlPanelAutoScroll::~ControlPanelAutoScroll() = default;

void ControlPanelAutoScroll::read_auto_scroll_properties() {
    m_scroll_width = get_scaled_integer_property(L"ScrollWidth", 0);
    m_scroll_height = get_scaled_integer_property(L"ScrollHeight", m_scroll_width);
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_scroll_border_min = get_point_property(L"ScrollBorderMin", {0, 0});
    m_scroll_border_max = get_point_property(L"ScrollBorderMax", m_scroll_border_min);
}

void ControlPanelAutoScroll::refresh_properties() {
    ControlPanel::refresh_properties();
    read_auto_scroll_properties();
}

void ControlPanelAutoScroll::layout_view(Control* content, Point position, Point size, Point content_size) {
    m_view_origin = {position.x + m_border_min.x, position.y + m_border_min.y};
    m_view_size = {size.x - m_border_min.x - m_border_max.x, size.y - m_border_min.y - m_border_max.y};
    const int vertical_room = m_scroll_border_max.x + m_scroll_border_min.x + m_scroll_width;
    const int horizontal_room = m_scroll_border_max.y + m_scroll_border_min.y + m_scroll_height;
    bool vertical = false;
    bool horizontal = false;
    // Each bar shrinks the view for the other's test. With bars of 10 and no borders, a 100x100
    // view of a 95x120 content gets the vertical bar, is then 90 wide, and so needs the horizontal
    // one too.
    if (m_view_size.y < content_size.y) {
        m_view_size.x -= vertical_room;
        vertical = true;
    }
    if (m_view_size.x < content_size.x) {
        m_view_size.y -= horizontal_room;
        horizontal = true;
    }
    // A content of 120x95 comes here: the horizontal bar leaves a height of 90. That bar is
    // already on, so the lost width needs no further test.
    if (!vertical && m_view_size.y < content_size.y) {
        // The horizontal bar took the room the content needed: the vertical bar is needed after all.
        m_view_size.x -= vertical_room;
        vertical = true;
    }
    if (content != nullptr) {
        content->set_rect(m_view_origin, m_view_size);
    }
    m_vertical->set_visible(vertical);
    m_horizontal->set_visible(horizontal);
}

void ControlPanelAutoScroll::place_scroll_bars() {
    // The bars run along the view's right and lower edges and are as long as the view less their
    // own borders, so with both shown the corner between them stays free.
    m_vertical->set_rect(
        {m_view_origin.x + m_view_size.x + m_scroll_border_min.x, m_view_origin.y + m_scroll_border_min.y},
        {m_scroll_width, m_view_size.y - m_scroll_border_min.y - m_scroll_border_max.y});
    m_horizontal->set_rect(
        {m_view_origin.x + m_scroll_border_min.x, m_view_origin.y + m_view_size.y + m_scroll_border_min.y},
        {m_view_size.x - m_scroll_border_min.x - m_scroll_border_max.x, m_scroll_height});
}

}  // namespace skinner
