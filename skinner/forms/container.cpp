/*
 * Places a group of controls by their anchors, paints them, routes pointer, key and timer input to
 * them, and hands their notifications to an owner. m_children holds plain pointers sorted by
 * z-order: painting walks it upwards and hit tests walk it downwards. Pointer input goes to the
 * capturing control while a button is held, otherwise to the topmost one under the pointer; keys
 * go to the focused control first. m_hover, m_capture and m_focus point at registered controls, so
 * a control has to be unregistered before it goes away.
 */
#include "skinner/forms/container.h"

#include <algorithm>

#include "skinner/draw/skin_handles.h"
#include "skinner/forms/control.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_platform.h"

namespace skinner {
namespace {

// Shared by all containers. While it is null, create_auto_control answers null and no template
// controls are made.
AutoControlFactory g_factory = nullptr;

// Strict comparisons leave out rectangles that merely touch: a control at x 0 with width 10 does
// not overlap a clip starting at x 10.
bool overlaps(const Control* c, Point o, Point s) {
    const Point p = c->get_position();
    const Point z = c->get_size();
    return p.x < o.x + s.x && p.y < o.y + s.y && p.x + z.x > o.x && p.y + z.y > o.y;
}

// One axis of the anchor layout; 32-bit arithmetic, divisions truncate toward zero.
void layout_axis(Anchor anchor, int o, int n, int p, int s, int d, int& coordinate, int& extent) {
    // o and n are the container's current origin and size, d its design size, p and s the
    // control's skin position and size. With o 0, d 240, n 320, p 200 and s 30, MAX_SIDE gives 0 +
    // 320 + 200 - 240 = 280, which keeps the gap of 10 to the far edge. A zero d falls back to the
    // plain offset instead of dividing by it.
    switch (anchor) {
        case MAX_SIDE:
            coordinate = o + n + p - d;
            break;
        case RATIO:
            coordinate = d == 0 ? o + p : o + n * p / d;
            break;
        case CENTER:
            // Scales the control's middle and keeps its size: with o 0, n 100, d 30, p 10 and s 10
            // the middle is 100 * 15 / 30 = 50, so the control starts at 45.
            coordinate = d == 0 ? o + p : o + n * (p + s / 2) / d - s / 2;
            break;
        default:
            coordinate = o + p;
            break;
    }
    if (anchor == BOTH_SIDE) {
        extent = s + n - d;
    } else if (anchor == RATIO && d != 0) {
        // The extent is the difference of two truncated edges, so neighbours meet without a gap.
        // With n 100 and d 30, a control at 10 of size 10 covers 33 to 66, and the next one, at
        // 20, starts at 66.
        extent = n * (p + s) / d - n * p / d;
    } else {
        extent = s;
    }
}

}  // namespace

AutoControlFactory set_auto_control_factory(AutoControlFactory factory) {
    const AutoControlFactory previous = g_factory;
    g_factory = factory;
    return previous;
}

std::unique_ptr<Control> create_auto_control(const std::wstring& kind_name, Container* container,
                                             const std::wstring& id, int kind) {
    return g_factory == nullptr ? nullptr : g_factory(kind_name, container, id, kind);
}

// Kind 1 leaves m_form_name empty, which makes read_size and create_template_controls return
// early. Starting with m_size equal to the design size means that controls registered before any
// resize land on their skin positions.
Container::Container(Form* form, Properties* properties, const std::wstring& name, int kind, Listener* owner)
    : m_kind(kind), m_properties(properties), m_owner(owner), m_form(form) {
    if (kind == 1) {
        m_kind_name = name;
    } else {
        m_form_name = name;
    }
    read_size();
    m_size = m_design_size;
}

Container::~Container() {
    // Done in the body, while the other members still exist, in case a control calls back into the
    // container as it is destroyed.
    delete_template_controls();
}

// --- notifications go to the owner
void Container::on_click(Control* s, const ButtonEvent& e) {
    // This and the handlers below pass their arguments on unchanged, so the owner sees the child
    // as the sender, not the container. Without an owner the event is dropped.
    if (m_owner)
        m_owner->on_click(s, e);
}
void Container::on_item_click(Control* s, const GridCellEvent& c) {
    if (m_owner)
        m_owner->on_item_click(s, c);
}
void Container::on_item_context_menu(Control* s, const GridCellEvent& c) {
    if (m_owner)
        m_owner->on_item_context_menu(s, c);
}
void Container::on_inplace_edit_done(Control* s, const InplaceEditEvent& e) {
    if (m_owner)
        m_owner->on_inplace_edit_done(s, e);
}
void Container::on_reserved_notification(intptr_t a, intptr_t b) {
    if (m_owner)
        m_owner->on_reserved_notification(a, b);
}
void Container::on_scroll(Control* s) {
    if (m_owner)
        m_owner->on_scroll(s);
}
void Container::on_command(const std::wstring& c) {
    if (m_owner)
        m_owner->on_command(c);
}
void Container::on_value_changed(Control* s, double v) {
    if (m_owner)
        m_owner->on_value_changed(s, v);
}
void Container::on_position_set(Control* s) {
    if (m_owner)
        m_owner->on_position_set(s);
}
void Container::on_text_changed(Control* s) {
    if (m_owner)
        m_owner->on_text_changed(s);
}
void Container::on_empty_click(Control* s, int c) {
    if (m_owner)
        m_owner->on_empty_click(s, c);
}
void Container::on_empty_context_menu(Control* s, int c) {
    if (m_owner)
        m_owner->on_empty_context_menu(s, c);
}
void Container::on_selection_changed(Control* s) {
    if (m_owner)
        m_owner->on_selection_changed(s);
}
void Container::on_highlight_changed(Control* s) {
    if (m_owner)
        m_owner->on_highlight_changed(s);
}
void Container::on_child_focus() {
    if (m_owner)
        m_owner->on_child_focus();
}
void Container::on_init_menu(MenuItem& item) {
    if (m_owner)
        m_owner->on_init_menu(item);
}
void Container::on_dropdown_closed(Control* s) {
    if (m_owner)
        m_owner->on_dropdown_closed(s);
}

void Container::register_control(Control* control) {
    // Empty ids may repeat; any other id must be unique, or find_control could not reach the
    // second control. If the fatal reporter returns, the control stays unregistered.
    if (!control->get_id().empty() && find_control(control->get_id()) != nullptr) {
        report_fatal(L"Container::register_control",
                     L"control with id {" + control->get_id() + L"} already exists in container");
        return;
    }
    // upper_bound puts the newcomer after its equals, so it is drawn over them: with z-orders 0,
    // 1, 1, 2 a new 1 goes in at index 3. This relies on the list being sorted already.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), control->get_z_order(),
                               [](int z, const Control* c) { return z < c->get_z_order(); });
    m_children.insert(at, control);
    layout_control(control, m_origin, m_size);
}

// Drops every reference to the control without sending it focus-lost or mouse-leave calls. Held
// buttons are cleared along with the capture, so the next press starts a fresh one.
void Container::unregister_control(Control* control) {
    if (m_focus == control) {
        m_focus = nullptr;
    }
    if (m_capture == control) {
        m_capture = nullptr;
        m_held.clear();
    }
    if (m_hover == control) {
        m_hover = nullptr;
    }
    control->stop_timer();
    m_children.erase(std::remove(m_children.begin(), m_children.end(), control), m_children.end());
}

Control* Container::find_control(const std::wstring& id) const {
    for (Control* c : m_children) {
        if (c->get_id() == id) {
            return c;
        }
    }
    return nullptr;
}

// Records the area without moving the children; resize does both. Controls registered later are
// laid out in this area.
void Container::set_area(Point origin, Point size) {
    m_origin = origin;
    m_size = size;
}

void Container::resize(Point origin, Point size) {
    m_origin = origin;
    m_size = size;
    // A copy: laying out may not change the children, but a child's set_rect is virtual.
    const std::vector<Control*> children = m_children;
    for (Control* c : children) {
        layout_control(c, origin, size);
    }
}

// Works from the skin position and size, not the current rectangle, so rounding does not build up
// over repeated resizes.
void Container::layout_control(Control* control, Point origin, Point size) {
    const Point p = control->get_skin_position();
    const Point s = control->get_skin_size();
    Point at;
    Point extent;
    layout_axis(control->get_anchor_x(), origin.x, size.x, p.x, s.x, m_design_size.x, at.x, extent.x);
    layout_axis(control->get_anchor_y(), origin.y, size.y, p.y, s.y, m_design_size.y, at.y, extent.y);
    control->set_rect(at, extent);
}

Point Container::get_preferred_size() const {
    Point result = m_design_size;
    for (const Control* c : m_children) {
        const Point preferred = c->get_preferred_size();
        if (c->get_anchor_x() == BOTH_SIDE) {
            // Reverses the BOTH_SIDE formula of layout_axis. With a design width of 200, a skin
            // width of 150 and a preferred width of 180 the container asks for 230, and the layout
            // then gives 150 + 230 - 200 = 180. The maximum keeps the result from falling below
            // the design size.
            result.x = std::max(result.x, m_design_size.x + (preferred.x - c->get_skin_size().x));
        }
        if (c->get_anchor_y() == BOTH_SIDE) {
            result.y = std::max(result.y, m_design_size.y + (preferred.y - c->get_skin_size().y));
        }
    }
    return result;
}

void Container::set_visible(bool visible) {
    if (visible == m_visible) {
        return;
    }
    // Stored before the notices go out, so a child that asks during its notice gets the new state.
    // The copied list keeps the loop valid if a notice changes m_children.
    m_visible = visible;
    const std::vector<Control*> children = m_children;
    for (Control* c : children) {
        c->notify_visibility();
    }
}

void Container::set_enabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (!enabled) {
        m_hover = nullptr;
        if (m_capture != nullptr) {
            Control* capture = m_capture;
            // The capturing control gets a release for each button at the last known pointer
            // position, so it is not left in a pressed state. The capture is dropped after these
            // calls, and later button-up events are then ignored.
            for (PenButton b : kPenButtons) {
                send_pen_up(*capture, b, m_pointer, false);
            }
            m_held.clear();
            m_capture = nullptr;
        }
    }
    const std::vector<Control*> children = m_children;
    for (Control* c : children) {
        c->notify_enabled();
    }
}

void Container::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    for (Control* c : m_children) {
        if (c->is_visible() && overlaps(c, clip_origin, clip_size)) {
            c->paint(canvas, clip_origin, clip_size);
        }
    }
}

// A disabled control is still returned and so covers whatever lies beneath it; the move and press
// handlers test is_enabled themselves.
Control* Container::topmost_at(Point p) const {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->is_visible() && (*it)->hit_test(p)) {
            return *it;
        }
    }
    return nullptr;
}

void Container::on_mouse_move(Point p) {
    m_pointer = p;
    // While captured, moves reach the control even outside its bounds, and the hover stays as it
    // was.
    if (m_capture != nullptr) {
        m_capture->on_mouse_move(p);
        return;
    }
    Control* under = topmost_at(p);
    if (under != nullptr && under->is_enabled()) {
        const bool entered = set_hover(under);
        under->on_mouse_move(p);
        // set_hover has already invalidated the control; this second call follows on_mouse_move
        // and so covers what the move changed.
        if (entered) {
            under->invalidate();
        }
    } else {
        set_hover(nullptr);
    }
}

void Container::on_button_down(PenButton button, Point p, bool flag) {
    m_pointer = p;
    // The first press chooses the capture, and further buttons go to the same control wherever the
    // pointer is. A press on a disabled control clears the hover; one on empty space leaves it
    // alone.
    if (m_capture == nullptr) {
        Control* under = topmost_at(p);
        if (under != nullptr && under->is_enabled()) {
            set_hover(under);
            m_capture = under;
            if (under->get_want_focus()) {
                set_focus_control(under);
            }
        } else if (under != nullptr) {
            set_hover(nullptr);
        }
    }
    // Tested again because nothing may have been hit, and because the focus and hover callbacks
    // above can lead to the control being unregistered.
    if (m_capture != nullptr) {
        Control* capture = m_capture;
        m_held.press(button, flag);
        send_pen_down(*capture, button, p, flag);
    }
}

void Container::on_button_up(PenButton button, Point p, bool flag) {
    m_pointer = p;
    if (m_capture == nullptr) {
        return;
    }
    Control* capture = m_capture;
    m_held.release(button);
    send_pen_up(*capture, button, p, flag);
    // The capture lasts until the last button is up: after left down, right down, left up, it
    // still holds. The comparison leaves alone a different capture set up while send_pen_up ran.
    if (!m_held.any() && m_capture == capture) {
        m_capture = nullptr;
    }
}

void Container::on_left_down(Point p, bool flag) {
    on_button_down(PenButton::Left, p, flag);
}
void Container::on_middle_down(Point p, bool flag) {
    on_button_down(PenButton::Middle, p, flag);
}
void Container::on_right_down(Point p, bool flag) {
    on_button_down(PenButton::Right, p, flag);
}
void Container::on_left_up(Point p, bool flag) {
    on_button_up(PenButton::Left, p, flag);
}
void Container::on_middle_up(Point p, bool flag) {
    on_button_up(PenButton::Middle, p, flag);
}
void Container::on_right_up(Point p, bool flag) {
    on_button_up(PenButton::Right, p, flag);
}

void Container::on_mouse_wheel(Point p, int delta) {
    // The wheel follows the capture, then the pointer, and not the keyboard focus.
    Control* target = m_capture != nullptr ? m_capture : topmost_at(p);
    if (target != nullptr) {
        target->on_mouse_wheel(p, delta);
    }
}

void Container::on_mouse_leave() {
    // A captured control keeps its hover when the pointer leaves, since the drag is still going
    // on.
    if (m_capture == nullptr) {
        set_hover(nullptr);
    }
}

bool Container::hit_test(Point p) const {
    // Gaps between the controls do not count as part of the container.
    return topmost_at(p) != nullptr;
}

bool Container::wants_gestures(Point p) const {
    const Control* c = topmost_at(p);
    return c != nullptr && c->wants_gestures(p);
}

bool Container::set_hover(Control* control) {
    Control* old = m_hover;
    // Updated before the callbacks, so a nested call compares against the new control. The old
    // control hears of the leave before the new one hears of the enter.
    m_hover = control;
    const bool changed = old != control;
    if (changed) {
        if (old != nullptr) {
            old->on_mouse_leave(control);
            old->invalidate();
        }
        if (control != nullptr) {
            control->on_mouse_enter();
            control->invalidate();
        }
    }
    (control != nullptr ? control->get_cursor() : Cursor{}).apply();
    // True just when a control was newly entered; moving off to nothing gives false. The cursor is
    // applied even when the hover has not changed.
    return changed && control != nullptr;
}

bool Container::take_native_focus() {
    return m_focus != nullptr && m_focus->take_native_focus();
}

void Container::set_focus_control(Control* control) {
    if (control == m_focus) {
        return;
    }
    // An inactive container merely remembers the focus; set_active sends the gained call later.
    // on_focus_lost runs while m_focus still names the old control.
    if (m_active && m_focus != nullptr) {
        m_focus->on_focus_lost(control);
    }
    m_focus = control;
    if (m_active && control != nullptr) {
        control->on_focus_gained();
    }
}

void Container::set_active(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    // Deactivating keeps m_focus, so activating again returns to the same control.
    if (!active) {
        if (m_focus != nullptr) {
            m_focus->on_focus_lost(nullptr);
        }
        return;
    }
    if (m_focus == nullptr) {
        move_focus(true);
    }
    if (m_focus != nullptr) {
        m_focus->on_focus_gained();
    }
}

bool Container::move_focus(bool forward) {
    std::vector<Control*> candidates;
    for (Control* c : m_children) {
        if (c->get_want_focus() && c->is_visible() && c->is_enabled()) {
            candidates.push_back(c);
        }
    }
    if (candidates.empty()) {
        set_focus_control(nullptr);
        return false;
    }
    // The candidates arrive in z-order and the sort is stable, so equal tab orders keep that
    // order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Control* a, const Control* b) {
        return a->get_tab_order() < b->get_tab_order();
    });
    // Movement wraps round: with tab orders 1, 2, 3 and the focus on 3, forward goes to 1. If the
    // current control is hidden, disabled or null, it is not found, and the search starts at the
    // first candidate, or at the last when going backwards.
    const auto it = std::find(candidates.begin(), candidates.end(), m_focus);
    Control* next = nullptr;
    if (forward) {
        next = (it == candidates.end() || it + 1 == candidates.end()) ? candidates.front() : *(it + 1);
    } else {
        next = (it == candidates.end() || it == candidates.begin()) ? candidates.back() : *(it - 1);
    }
    set_focus_control(next);
    return true;
}

bool Container::on_text(const std::wstring& text) {
    return m_focus != nullptr && m_focus->on_text(text);
}

bool Container::on_keydown(Key key) {
    if (m_focus != nullptr && m_focus->on_key_down(key)) {
        return true;
    }
    // Tab is looked at after the focused control has declined it. Modifier 1 reverses the
    // direction; with 2 or 3 down, or without a form, the key stays unhandled.
    if (key == KEY_TAB && m_form != nullptr && !m_form->is_modifier_down(2) && !m_form->is_modifier_down(3)) {
        return move_focus(!m_form->is_modifier_down(1));
    }
    // Up and Down move the focus only on platforms that do so with the arrow keys; Pocket PC does not.
    return false;
}

bool Container::on_keyup(Key key) {
    return m_focus != nullptr && m_focus->on_key_up(key);
}

void Container::on_timer_broadcast(int timer_id) {
    const std::vector<Control*> children = m_children;
    for (Control* c : children) {
        // An earlier handler may have unregistered this control, so its pointer is looked up by
        // value before it is used. Controls added during the broadcast miss this tick.
        if (std::find(m_children.begin(), m_children.end(), c) != m_children.end()) {
            c->dispatch_timer(timer_id);
        }
    }
}

void Container::on_z_order_changed(Control*) {
    resort();
}

// Restores the order that register_control, paint and topmost_at depend on; controls with equal
// z-order keep their places.
void Container::resort() {
    std::stable_sort(m_children.begin(), m_children.end(),
                     [](const Control* a, const Control* b) { return a->get_z_order() < b->get_z_order(); });
}

void Container::create_template_controls() {
    if (m_kind == 2 || m_form_name.empty() || m_properties == nullptr) {
        return;
    }
    const int count = m_properties->get_template_count(m_form_name);
    for (int i = 0; i < count; ++i) {
        const auto [id, kind_name] = m_properties->get_template(m_form_name, i);
        // A kind the factory answers with null is skipped. m_templates owns the controls made
        // here.
        if (auto control = create_auto_control(kind_name, this, id, 0)) {
            m_templates.push_back(std::move(control));
        }
    }
}

void Container::delete_template_controls() {
    // Destroys one control at a time, the last created first.
    while (!m_templates.empty()) {
        m_templates.pop_back();
    }
}

void Container::read_size() {
    if (m_kind == 2 || m_form_name.empty() || m_properties == nullptr) {
        return;
    }
    const SkinPoint size = m_properties->get_form_point(m_form_name, L"Size", {0, 0});
    m_design_size = {size.x, size.y};
    if (skin_is_smartphone()) {
        // Size serves as the default, so a form without SizeNoButtons keeps its ordinary size.
        const SkinPoint no_buttons = m_properties->get_form_point(m_form_name, L"SizeNoButtons", size);
        m_design_size = {no_buttons.x, no_buttons.y};
    }
}

// The size is read before the templates are created, because a control is laid out against the
// design size when it registers. The final sort picks up z-orders changed by refresh_properties.
void Container::refresh_skin() {
    delete_template_controls();
    read_size();
    create_template_controls();
    const std::vector<Control*> children = m_children;
    for (Control* c : children) {
        c->refresh_properties();
    }
    resort();
}

int Container::get_form_integer_property(const std::wstring& name, int def) const {
    // Unlike read_size, the form property getters need m_properties to be set.
    return m_properties->get_form_int(m_form_name, name, def);
}

Point Container::get_form_point_property(const std::wstring& name, Point def) const {
    const SkinPoint p = m_properties->get_form_point(m_form_name, name, {def.x, def.y});
    return {p.x, p.y};
}

Picture Container::get_form_picture_property(const std::wstring& name, const Picture& def) const {
    // Asking with an empty default lets is_set tell a missing picture apart, and the caller's
    // ready handle is then returned.
    const SkinPicture part = m_properties->get_form_picture(m_form_name, name, SkinPicture{});
    return part.is_set() ? make_picture(m_properties->skin().skin_path(), part) : def;
}

}  // namespace skinner
