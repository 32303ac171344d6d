/*
 * Ties a control to its container and to the skin. Construction reads the skin properties and then
 * registers with the container; after that, notifications pass on unchanged to the container,
 * which also holds focus and hover. Whether a control is visible or enabled in effect depends on
 * its own flag together with the container's. Repaints and timers go through the form and come to
 * nothing when there is none. The property getters share one lookup pair, chosen by the control's
 * kind.
 */
#include "skinner/forms/control.h"

#include "skinner/draw/canvas.h"
#include "skinner/draw/skin_handles.h"
#include "skinner/forms/container.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"

namespace skinner {

// The index of the matching name is cast to Anchor, so the table must keep the order of the enum:
// "RATIO" is found at index 3 and gives RATIO = 3. A new anchor needs the enum, the table and the
// loop bound changed together.
Anchor parse_anchor(const std::wstring& text) {
    static const wchar_t* const names[] = {L"MIN_SIDE", L"BOTH_SIDE", L"MAX_SIDE", L"RATIO", L"CENTER"};
    for (int i = 0; i < 5; ++i) {
        if (text == names[i]) {
            return static_cast<Anchor>(i);
        }
    }
    return MIN_SIDE;
}

// Registration comes last because the container lays the control out then, which needs the anchors
// and the design position and size just read. The setters used by that reading already call the
// container, so it must be fully usable by now.
Control::Control(Container* container, const std::wstring& name, int kind)
    : m_kind(kind), m_container(container) {
    if (kind == 1) {
        m_kind_name = name;
    } else {
        m_id = name;
    }
    read_common_properties();
    m_container->register_control(this);
}

Control::~Control() {
    m_container->unregister_control(this);
}

// --- notifications go outwards
void Control::on_click(Control* s, const ButtonEvent& e) {
    m_container->on_click(s, e);
}
void Control::on_item_click(Control* s, const GridCellEvent& c) {
    m_container->on_item_click(s, c);
}
void Control::on_item_context_menu(Control* s, const GridCellEvent& c) {
    m_container->on_item_context_menu(s, c);
}
void Control::on_inplace_edit_done(Control* s, const InplaceEditEvent& e) {
    m_container->on_inplace_edit_done(s, e);
}
void Control::on_reserved_notification(intptr_t a, intptr_t b) {
    m_container->on_reserved_notification(a, b);
}
void Control::on_scroll(Control* s) {
    m_container->on_scroll(s);
}
void Control::on_command(const std::wstring& c) {
    m_container->on_command(c);
}
void Control::on_value_changed(Control* s, double v) {
    m_container->on_value_changed(s, v);
}
void Control::on_position_set(Control* s) {
    m_container->on_position_set(s);
}
void Control::on_text_changed(Control* s) {
    m_container->on_text_changed(s);
}
void Control::on_empty_click(Control* s, int c) {
    m_container->on_empty_click(s, c);
}
void Control::on_empty_context_menu(Control* s, int c) {
    m_container->on_empty_context_menu(s, c);
}
void Control::on_selection_changed(Control* s) {
    m_container->on_selection_changed(s);
}
void Control::on_highlight_changed(Control* s) {
    m_container->on_highlight_changed(s);
}
void Control::on_init_menu(MenuItem& item) {
    m_container->on_init_menu(item);
}
void Control::on_dropdown_closed(Control* s) {
    m_container->on_dropdown_closed(s);
}

// The new value is stored before the container is told, so that the container sees it if it reads
// the order back.
void Control::set_z_order(int z_order) {
    m_z_order = z_order;
    m_container->on_z_order_changed(this);
}

// The decision goes through the virtual getter, so a derived class that answers for itself
// overrules the stored flag. Focus moves on just when this control holds it.
void Control::set_want_focus(bool want) {
    m_want_focus = want;
    if (!get_want_focus() && m_container->get_focus_control() == this) {
        m_container->move_focus(true);
    }
}

// In the base container, focus counts only while the container is active, so an inactive one shows
// no focus picture although it still remembers its focus control.
void Control::paint(Canvas& canvas, Point, Point) {
    if (m_container->has_focus(this)) {
        m_focus_picture.draw(canvas, m_position, m_size);
    }
}

// The right and bottom edges are outside: at position 10 with size 5, the points 10 to 14 hit and
// 15 does not. A control of zero width or height is never hit.
bool Control::hit_test(Point p) const {
    return p.x >= m_position.x && p.y >= m_position.y && p.x < m_position.x + m_size.x &&
           p.y < m_position.y + m_size.y;
}

// The broadcast carries ids of other controls' timers too, hence the comparison. Zero means "no
// timer", so it must not match a control that has none running.
void Control::dispatch_timer(int timer_id) {
    if (timer_id != 0 && timer_id == m_timer_id) {
        on_timer(timer_id);
    }
}

// Both the old and the new area need repainting, so the control is invalidated before and after
// the move. An unchanged rectangle ends early and causes no repaint.
void Control::set_rect(Point position, Point size) {
    if (position == m_position && size == m_size) {
        return;
    }
    invalidate();
    m_position = position;
    m_size = size;
    invalidate();
}

Form* Control::get_form() const {
    return m_container->get_form();
}

Properties* Control::get_properties() const {
    return m_container->get_properties();
}

void Control::set_focus() {
    m_container->set_focus_control(this);
    m_container->on_child_focus();
}

bool Control::has_focus() const {
    return m_container->has_focus(this);
}

bool Control::is_hovered() const {
    return m_container->get_hover_control() == this;
}

bool Control::is_visible() const {
    return m_visible && m_container->is_visible();
}

bool Control::is_enabled() const {
    return m_enabled && m_container->is_enabled();
}

void Control::set_visible(bool visible) {
    const bool before = is_visible();
    m_visible = visible;
    if (visible != before) {
        on_visibility_changed(is_visible());
        invalidate_box(m_position, m_size);  // also when hidden: its area must be repainted
    }
    // This looks at the control's own flag, so focus is not moved from here when merely the
    // container is hidden.
    if (!m_visible && m_container->get_focus_control() == this) {
        m_container->move_focus(true);
    }
    // A control that becomes available takes the focus if nobody has it; an existing focus is left
    // where it is.
    if (m_visible && m_enabled && get_want_focus() && m_container->get_focus_control() == nullptr) {
        m_container->set_focus_control(this);
    }
}

// Listeners hear of a change in the effective state alone. Inside a disabled container the state
// is false before and after, so the flag is stored without a notification or repaint, and counts
// once the container is enabled.
void Control::set_enabled(bool enabled) {
    const bool before = is_enabled();
    m_enabled = enabled;
    if (is_enabled() != before) {
        on_enabled_changed(is_enabled());
        invalidate();
    }
    if (!m_enabled && m_container->get_focus_control() == this) {
        m_container->move_focus(true);
    }
}

// Passes a change of the container on to the control. A control hidden by its own flag stays
// hidden whatever the container does, so it is told nothing.
void Control::notify_visibility() {
    if (m_visible) {
        on_visibility_changed(m_container->is_visible());
    }
}

void Control::notify_enabled() {
    if (m_enabled) {
        on_enabled_changed(m_container->is_enabled());
        invalidate();
    }
}

void Control::invalidate() {
    if (is_visible()) {
        invalidate_box(m_position, m_size);
    }
}

void Control::invalidate_box(Point position, Point size) {
    if (Form* form = get_form()) {
        form->invalidate_rect(position, size);
    }
}

// A control has at most one timer: starting again stops the running one first, and the id changes.
int Control::start_timer(double seconds) {
    stop_timer();
    Form* form = get_form();
    m_timer_id = form != nullptr ? form->start_timer(seconds) : 0;  // a container outside any form: none
    return m_timer_id;
}

void Control::stop_timer() {
    if (m_timer_id != 0) {
        if (Form* form = get_form()) {
            form->stop_timer(m_timer_id);
        }
        // With the id cleared, dispatch_timer ignores a tick of the stopped timer that is still on
        // its way.
        m_timer_id = 0;
    }
}

bool Control::is_modifier_down(int which) const {
    const Form* form = get_form();
    return form != nullptr && form->is_modifier_down(which);
}

std::wstring Control::translate(const std::wstring& key) const {
    return get_properties()->translate(key);
}

std::wstring Control::translate_default(const std::wstring& key, const std::wstring& default_text) const {
    return get_properties()->translate_with_default(key, default_text);
}

// Kind 1 looks its values up under no form, with the skin kind as the control name. The other
// kinds use the container's form name with their own id.
std::wstring Control::lookup_form() const {
    return m_kind == 1 ? std::wstring{} : m_container->get_form_name();
}

const std::wstring& Control::lookup_control() const {
    return m_kind == 1 ? m_kind_name : m_id;
}

SkinColor Control::get_color_property(const std::wstring& name, SkinColor def) const {
    return get_properties()->get_color(lookup_form(), lookup_control(), name, def);
}

std::wstring Control::get_string_property(const std::wstring& name, const std::wstring& def) const {
    return get_properties()->get_text(lookup_form(), lookup_control(), name, def);
}

int Control::get_integer_property(const std::wstring& name, int def) const {
    return get_properties()->get_int(lookup_form(), lookup_control(), name, def);
}

int Control::get_scaled_integer_property(const std::wstring& name, int def) const {
    return get_properties()->get_scaled_int(lookup_form(), lookup_control(), name, def);
}

Point Control::get_point_property(const std::wstring& name, Point def) const {
    const SkinPoint p = get_properties()->get_point(lookup_form(), lookup_control(), name, {def.x, def.y});
    return {p.x, p.y};
}

// A missing entry and a text that does not parse both give the caller's default.
Cursor Control::get_cursor_property(const std::wstring& name, const Cursor& def) const {
    const std::wstring text = get_properties()->get_cursor(lookup_form(), lookup_control(), name, L"");
    Cursor cursor;
    return !text.empty() && cursor.from_text(text) ? cursor : def;
}

// The unset SkinPicture passed as default marks a missing entry, so the caller's ready-made
// picture is used just when the skin has none.
Picture Control::get_picture_property(const std::wstring& name, const Picture& def) const {
    Properties* props = get_properties();
    const SkinPicture part = props->get_picture(lookup_form(), lookup_control(), name, SkinPicture{});
    return part.is_set() ? make_picture(props->skin().skin_path(), part) : def;
}

Font Control::get_font_property(const std::wstring& name, const Font& def) const {
    const SkinFont font = get_properties()->get_font(lookup_form(), lookup_control(), name, SkinFont{});
    return font.is_set() ? make_font(font) : def;
}

// Also runs again on a skin refresh. The flags and the Z order pass their current values as
// defaults, so a skin without those entries keeps what code has set, whereas anchors, tab order,
// position and size fall back to fixed defaults.
void Control::read_common_properties() {
    if (m_kind == 2) {
        return;
    }
    m_cursor = get_cursor_property(L"Cursor", Cursor{});
    m_anchor_x = parse_anchor(get_string_property(L"AnchorX", L""));
    m_anchor_y = parse_anchor(get_string_property(L"AnchorY", L""));
    m_focus_picture = get_picture_property(L"Focus", Picture{});
    m_tab_order = get_integer_property(L"TabOrder", 0);
    m_skin_position = get_point_property(L"Position", {0, 0});
    m_skin_size = get_point_property(L"Size", {0, 0});
    set_visible(get_integer_property(L"Visible", m_visible ? 1 : 0) != 0);
    set_enabled(get_integer_property(L"Enabled", m_enabled ? 1 : 0) != 0);
    m_gestures = get_integer_property(L"Gestures", m_gestures ? 1 : 0) != 0;
    m_z_order = get_integer_property(L"ZOrder", m_z_order);
    set_want_focus(get_integer_property(L"WantFocus", m_want_focus ? 1 : 0) != 0);
}

}  // namespace skinner
