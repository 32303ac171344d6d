/*
 * Joins three sources of a press, the pen, the Enter key and the form, into one button state and
 * decides when it becomes a click. Each source has its own flag; a release handler clears its flag
 * and clicks only if no other flag is still set. Clicks go through click(), which runs the
 * implementation before the listener. The skin's properties supply looks, caption and action, and
 * the action decides which form roles the button offers to take. The implementation is made after
 * this base is constructed, so its absence is checked for throughout.
 */
#include "skinner/controls/control_button_base.h"

#include <algorithm>
#include <vector>

#include "skinner/draw/canvas.h"
#include "skinner/forms/container.h"

namespace skinner {

ControlButtonBase::ControlButtonBase(Container* container, const std::wstring& name, int kind)
    : Control(container, name, kind) {
    read_properties();
}

// Passing true also withdraws the button from roles it was given directly. Such a button may have
// no m_role_form, so the form is looked up here.
ControlButtonBase::~ControlButtonBase() {
    if (m_role_form == nullptr) {
        m_role_form = get_form();  // a button the form was given without its offer
    }
    withdraw_roles(true);
}

namespace {

// How strongly a button of this kind asks for Enter and for Escape (0: not at all). A dialog's OK or
// Yes answers Enter and its Cancel (or No) answers Escape, or its Close button where it has neither.
// Enter never closes: a dialog that only closes leaves Enter to the focused control.
struct RoleStrengths {
    int enter = 0;
    int escape = 0;
};

RoleStrengths role_strengths(int action) {
    switch (action) {
        case ACTION_BUTTON_OK:
        case ACTION_BUTTON_YES:
            return {2, 0};
        case ACTION_BUTTON_CANCEL:
            return {0, 2};
        case ACTION_BUTTON_CLOSE:
            return {0, 1};
        default:
            return {};
    }
}

// Compares addresses only and never reads through the pointer, so it can be asked about a form
// that has already been destroyed.
bool is_live(const Form* form) {
    const std::vector<Form*>& forms = Form::get_form_list();
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

}  // namespace

void ControlButtonBase::offer_roles() {
    // The action may have changed since the last offer, so old claims go first; otherwise a button
    // that was OK and is now Cancel could hold both roles.
    withdraw_roles(false);
    Form* form = get_form();
    const RoleStrengths strengths = role_strengths(m_action);
    if (form == nullptr || (strengths.enter == 0 && strengths.escape == 0)) {
        return;
    }
    m_role_form = form;
    if (strengths.enter > 0) {
        form->offer_role_button(Form::ButtonRole::Default, this, strengths.enter);
    }
    if (strengths.escape > 0) {
        form->offer_role_button(Form::ButtonRole::Cancel, this, strengths.escape);
    }
}

// A form that is going away has left the list first: its buttons need not, and may not, reach it.
void ControlButtonBase::withdraw_roles(bool also_where_set) {
    if (m_role_form != nullptr && is_live(m_role_form)) {
        m_role_form->withdraw_role_button(this, also_where_set);
    }
    m_role_form = nullptr;
}

void ControlButtonBase::read_properties() {
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_styles = ButtonStyles(*this, L"");
    // The present caption is the default, so text set by code survives a refresh when the skin
    // names none.
    m_caption = get_string_property(L"Text", m_caption);
    m_h_alignment = read_alignment(*this, L"HAlignment", false, 1);
    m_v_alignment = read_alignment(*this, L"VAlignment", true, 1);
    const int action = action_from_name(get_string_property(L"Action", L""));
    // A missing or unknown name gives -1 and leaves the earlier action in place. Only a listed
    // name changes it, so the skin has to say NOTHING to clear one.
    if (action >= 0) {
        m_action = action;
    }
    offer_roles();
}

void ControlButtonBase::refresh_properties() {
    Control::refresh_properties();
    read_properties();
}

void ControlButtonBase::set_text(const std::wstring& text) {
    if (text == m_caption) {
        return;
    }
    m_caption = text;
    if (m_impl) {
        m_impl->set_text(text);
    }
    invalidate();
}

bool ControlButtonBase::click(const ButtonEvent& event) {
    if (m_impl) {
        m_impl->on_click(event);
    }
    on_click(this, event);
    return true;
}

bool ControlButtonBase::perform_click() {
    if (!is_enabled()) {
        return false;
    }
    const Point p = get_position();
    const Point s = get_size();
    // The event carries the centre as a form point: a button at (10, 20) sized 80 by 30 clicks at
    // (50, 35).
    return click(ButtonEvent{0, {p.x + s.x / 2, p.y + s.y / 2}});
}

void ControlButtonBase::set_pressed(bool pressed) {
    const bool was = is_pressed();
    m_forced = pressed;
    invalidate();
    // Clicks only when this call ends the press. If the pen still holds the button, is_pressed
    // stays true and on_left_up makes the click instead. Clearing a flag that was never set does
    // nothing but repaint.
    if (was && !is_pressed()) {
        perform_click();
    }
}

const Style& ControlButtonBase::current_style() const {
    const ButtonStyles& styles = get_state_styles();
    // The order is the priority: a disabled button looks disabled even while held, and a pressed
    // one does not show its hover look.
    if (!is_enabled()) {
        return styles[ButtonStyles::Disabled];
    }
    if (is_pressed()) {
        return styles[ButtonStyles::Pressed];
    }
    if (is_hovered()) {
        return styles[ButtonStyles::Highlighted];
    }
    return styles[ButtonStyles::Normal];
}

void ControlButtonBase::on_command(const std::wstring& command) {
    // A menu entry made for the button carries its id; other commands are not the button's.
    if (command == get_id()) {
        perform_click();
    }
}

bool ControlButtonBase::get_want_focus() const {
    return Control::get_want_focus() && m_impl && m_impl->is_focusable();
}

void ControlButtonBase::on_focus_lost(Control*) {
    // With the flag dropped, a later release of Enter makes no click, so moving the focus away
    // cancels a press by key.
    m_key_down = false;
    invalidate();
}

void ControlButtonBase::on_visibility_changed(bool effective) {
    if (m_impl) {
        m_impl->on_visibility_changed(effective);
    }
}

void ControlButtonBase::on_enabled_changed(bool effective) {
    if (m_impl) {
        m_impl->on_enabled_changed(effective);
    }
}

void ControlButtonBase::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    if (!m_impl || !m_impl->is_shown()) {
        return;
    }
    const Style& style = current_style();
    const Point p = get_position();
    const Point s = get_size();
    style.picture.draw(canvas, p, s);
    Control::paint(canvas, clip_origin, clip_size);
    // The caption box is the button less its borders: width 100 with borders 4 and 6 leaves 90,
    // starting 4 from the left.
    style.font.draw_text(canvas, style.text_colour(), m_caption, {p.x + m_border_min.x, p.y + m_border_min.y},
                         {s.x - m_border_min.x - m_border_max.x, s.y - m_border_min.y - m_border_max.y},
                         to_h_alignment(m_h_alignment), to_v_alignment(m_v_alignment));
}

bool ControlButtonBase::hit_test(Point p) const {
    if (!m_impl || !m_impl->is_shown() || !Control::hit_test(p)) {
        return false;
    }
    const Picture& picture = current_style().picture;
    const PictureRep* rep = picture.get_rep();
    // Without a loaded picture there are no pixels to test, so the whole rectangle takes the pen.
    // Otherwise transparent parts of the look drawn now let it through.
    if (rep == nullptr || !rep->is_loaded()) {
        return true;
    }
    return !picture.is_transparent_at(p, get_position(), get_size());
}

void ControlButtonBase::on_mouse_move(Point p) {
    if (m_impl) {
        m_impl->on_mouse_move(p, false);
    }
}

void ControlButtonBase::on_left_down(Point p, bool flag) {
    m_pen_down = true;
    invalidate();
    if (m_impl) {
        m_impl->on_left_down(p, flag);
    }
}

void ControlButtonBase::on_left_up(Point p, bool flag) {
    // Both values must be read before the flag is cleared and the implementation told. If Enter or
    // the form still holds the button, the click is left to that source's release. The hit test
    // below runs after clearing, so it uses the look of the released button.
    const bool was_pressed = is_pressed();
    const bool held_otherwise = m_key_down || m_forced;
    m_pen_down = false;
    if (m_impl) {
        m_impl->on_left_up(p, flag);
    }
    invalidate();
    if (was_pressed && !held_otherwise && hit_test(p) && is_enabled()) {
        click(ButtonEvent{static_cast<uint8_t>(flag ? 1 : 0), p});
    }
}

bool ControlButtonBase::on_key_down(Key key) {
    if (key != KEY_ENTER) {
        return false;
    }
    m_key_down = true;
    invalidate();
    return true;
}

bool ControlButtonBase::on_key_up(Key key) {
    if (key != KEY_ENTER) {
        return false;
    }
    const bool was_pressed = is_pressed();
    m_key_down = false;
    invalidate();
    if (was_pressed && !m_pen_down && !m_forced) {
        perform_click();
    }
    return true;
}

}  // namespace skinner
