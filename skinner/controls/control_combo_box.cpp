/*
 * Lays out an edit control with a button beside it and opens a dropdown form on demand. A click on
 * the button opens the form, or closes it if it is already open; m_dropdown being set is what
 * marks it as open. Opening runs a message loop for the dropdown inside the call, so the code
 * after that loop handles the closing and releases the form.
 */
#include "skinner/controls/control_combo_box.h"

#include "device/window/window.h"
#include "foundation/log.h"
#include "skinner/forms/message_loop.h"

namespace skinner {

ControlComboBox::CBForm::CBForm(Form* parent, Properties* properties, const std::wstring& form_name,
                                Listener* owner, Point origin, Point size)
    : FormCombo(parent, properties, form_name, owner, origin, size) {}

bool ControlComboBox::CBForm::on_keydown(Key key) {
    // The form's own handling comes first, so Escape and Enter close the dropdown only when
    // nothing in it has used them.
    if (Form::on_keydown(key)) {
        return true;
    }
    if (key == KEY_ESCAPE || key == KEY_ENTER) {
        os::log() << L"ControlComboBox::CBForm::on_keydown 1\n";
        close();
        return true;
    }
    return false;
}

ControlComboBox::ControlComboBox(Container* container, const std::wstring& id, int kind)
    : ControlPanel(container, id, kind), m_button(&inner(), get_string_property(L"ButtonKind", L""), 1) {
    read_properties();
    relayout();
}

ControlComboBox::~ControlComboBox() {
    // The dropdown was given this object as its listener, so it is released while the button and
    // the other members still exist.
    m_dropdown.reset();
}

void ControlComboBox::refresh_properties() {
    ControlPanel::refresh_properties();
    read_properties();
    relayout();
}

void ControlComboBox::read_properties() {
    m_dropdown_size = get_point_property(L"DropdownSize", {0, 0});
    m_button_width = get_scaled_integer_property(L"ButtonWidth", 0);
    m_dropdown_form_name = get_string_property(L"DropdownForm", L"");
}

void ControlComboBox::set_rect(Point position, Point size) {
    set_rect_without_layout(position, size);
    // There may be no edit control; the button is placed all the same. At x 10 with a width of 100
    // and a button width of 20, the edit control covers 10 to 90 and the button starts at 90.
    if (Control* edit = get_edit_control()) {
        edit->set_rect(position, {size.x - m_button_width, size.y});
    }
    m_button.set_rect({position.x + size.x - m_button_width, position.y}, {m_button_width, size.y});
}

Point ControlComboBox::dropdown_size() const {
    // A width of 0 means the combo box's own width: {0, 120} on a box 100 wide gives {100, 120}.
    // The height has no such fallback.
    return {m_dropdown_size.x != 0 ? m_dropdown_size.x : get_size().x, m_dropdown_size.y};
}

Point ControlComboBox::dropdown_origin() const {
    const Point position = get_position();
    const int h = get_size().y;
    const int height = dropdown_size().y;
    const Form* form = get_form();
    const int form_height = form != nullptr ? form->get_size().y : 0;
    // The list opens above only when it does not fit below and does fit above. In a form 320 high,
    // a box at y 250 with height 20 and a list of 100 would reach 370, so the list goes to y 150.
    // With a list of 300 and the box at y 60 there is no room above either, and it opens below at
    // y 80.
    if (position.y + h + height > form_height && position.y - height > 0) {
        return {position.x, position.y - height};
    }
    return {position.x, position.y + h};
}

std::unique_ptr<Form> ControlComboBox::create_dropdown_form(Point origin, Point size) {
    return std::make_unique<CBForm>(get_form(), get_properties(), m_dropdown_form_name, this, origin, size);
}

void ControlComboBox::open_dropdown_window() {
    // The nested loop can deliver further clicks while this call is still running, so a second
    // opening has to be refused.
    if (m_dropdown) {
        return;
    }
    Point size = dropdown_size();
    const Point origin = dropdown_origin();
    // One that opens below past the screen's bottom is cut there: rows off the screen could not be
    // tapped (the list scrolls to reach the rest).
    if (const Form* form = get_form()) {
        const int top_on_screen = device::client_to_screen(form->get_window(), {origin.x, origin.y}).y;
        const int room = device::get_screen_size().height - top_on_screen;
        // With a screen height of 320 and a list starting at 270, 50 pixels remain and a height of
        // 120 is cut to 50. A start at or beyond the bottom edge leaves the size unchanged.
        if (room > 0 && size.y > room) {
            size.y = room;
        }
    }
    os::log() << L"ControlComboBox::open_dropdown_window 1\n";
    m_dropdown = create_dropdown_form(origin, size);
    os::log() << L"ControlComboBox::open_dropdown_window 2\n";
    run_message_loop(m_dropdown.get());
    os::log() << L"ControlComboBox::open_dropdown_window 3\n";
    // The dropdown still exists during this call, so the handler can read from it; it is released
    // only afterwards.
    on_dropdown_closed(this);
    os::log() << L"ControlComboBox::open_dropdown_window 4\n";
    m_dropdown.reset();
    os::log() << L"ControlComboBox::open_dropdown_window 5\n";
}

void ControlComboBox::close_dropdown_window() {
    if (!m_dropdown) {
        return;
    }
    os::log() << L"ControlComboBox::close_dropdown_window 1\n";
    // This only asks the form to close. It must not release m_dropdown, because the message loop
    // further up the stack is still using the form; open_dropdown_window releases it once that
    // loop has returned.
    m_dropdown->close();
}

void ControlComboBox::on_click(Control* source, const ButtonEvent&) {
    if (source != &m_button) {
        return;  // the parts' own clicks stay inside
    }
    if (m_dropdown) {
        close_dropdown_window();
    } else {
        open_dropdown_window();
    }
}

bool ControlComboBox::on_key_down(Key key) {
    if (ControlPanel::on_key_down(key)) {
        return true;
    }
    if (key == KEY_ENTER) {
        // Enter goes through the button so that it takes the same path as a tap, but only after
        // the panel has declined the key.
        m_button.perform_click();
        return true;
    }
    return false;
}

}  // namespace skinner
