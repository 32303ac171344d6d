/*
 * Makes a control out of an inner container: the panel paints a background and passes its
 * rectangle, focus, timers and skin refreshes on to m_inner, which holds the children. The inner
 * container is made active when the panel gains the focus and inactive when it loses it. Its form
 * name also decides whether a skin form may replace the panel's own background.
 */
#include "skinner/controls/control_panel.h"

#include <algorithm>

#include "skinner/draw/canvas.h"

namespace skinner {

ControlPanel::ControlPanel(Container* container, const std::wstring& name, int kind, Properties* properties)
    : Control(container, name, kind),
      m_inner(container->get_form(), properties != nullptr ? properties : container->get_properties(),
              get_string_property(L"FormTemplate", L""), 0, this) {
    read_background();
    relayout();  // the container placed the panel before its inner container existed
    m_inner.create_template_controls();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::read_background() {
    m_background = get_picture_property(L"Background", Picture{});
    if (!m_inner.get_form_name().empty()) {
        m_background = m_inner.get_form_picture_property(L"Background", m_background);
    }
}

void ControlPanel::on_focus_gained() {
    invalidate();
    m_inner.set_active(true);
}

void ControlPanel::on_focus_lost(Control*) {
    m_inner.set_active(false);
    invalidate();
}

void ControlPanel::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    m_background.draw(canvas, get_position(), get_size());
    m_inner.paint(canvas, clip_origin, clip_size);
    Control::paint(canvas, clip_origin, clip_size);
}

// Children are asked first, so they can be hit over transparent parts; without a loaded background
// only they make the panel hittable.
bool ControlPanel::hit_test(Point p) const {
    if (m_inner.hit_test(p)) {
        return true;
    }
    const PictureRep* rep = m_background.get_rep();
    return Control::hit_test(p) && rep != nullptr && rep->is_loaded() &&
           !m_background.is_transparent_at(p, get_position(), get_size());
}

void ControlPanel::dispatch_timer(int timer_id) {
    Control::dispatch_timer(timer_id);
    m_inner.on_timer_broadcast(timer_id);
}

void ControlPanel::set_rect(Point position, Point size) {
    Control::set_rect(position, size);
    m_inner.resize(position, size);
}

void ControlPanel::set_rect_without_layout(Point position, Point size) {
    // Calls the base class directly, since the panel's own set_rect would lay out the children
    // through resize.
    Control::set_rect(position, size);
    m_inner.set_area(position, size);
}

Point ControlPanel::get_preferred_size() const {
    const Point inner = m_inner.get_preferred_size();
    const Point skin = get_skin_size();
    return {std::max(skin.x, inner.x), std::max(skin.y, inner.y)};
}

void ControlPanel::refresh_properties() {
    Control::refresh_properties();
    // The new name has to be set before read_background, which looks the form's picture up through
    // the inner container.
    m_inner.set_form_name(get_string_property(L"FormTemplate", L""));
    m_inner.refresh_skin();
    read_background();
}

}  // namespace skinner
