/*
 * Adds a checked state to a button, with separate styles and captions for the two states. A click
 * passes through set_checked, which stores the state, tells the platform implementation, updates
 * the caption and repaints; then the base class handles the click. A refresh rereads styles and
 * captions and remakes the implementation, but leaves the state alone.
 */
#include "skinner/controls/control_check_box.h"

namespace skinner {

ControlCheckBox::ControlCheckBox(Container* container, const std::wstring& name, int kind)
    : ControlButtonBase(container, name, kind) {
    m_checked = get_integer_property(L"Checked", 0) != 0;
    read_check_box_properties();
    make_impl();
}

ControlCheckBox::~ControlCheckBox() = default;

void ControlCheckBox::make_impl() {
    // The old implementation is dropped before the new one is made, so that its menu entry leaves
    // the list before another for the same box is added.
    reset_impl();
    set_impl(create_check_box_impl(*this));
    set_want_focus(Control::get_want_focus());
}

void ControlCheckBox::read_check_box_properties() {
    m_checked_styles = ButtonStyles(*this, L"Checked");
    // The current text is the default, so a skin without "Text" keeps a caption set by code.
    // "CheckedText" falls back to the text just read: "Text" alone as "Sound" gives "Sound" in
    // both states.
    m_text = get_string_property(L"Text", m_text);
    m_checked_text = get_string_property(L"CheckedText", m_text);
    show_state_caption();
}

void ControlCheckBox::show_state_caption() {
    // The base version is called on purpose: this class's set_text would overwrite both captions
    // with the one shown.
    ControlButtonBase::set_text(m_checked ? m_checked_text : m_text);
}

void ControlCheckBox::refresh_properties() {
    ControlButtonBase::refresh_properties();
    read_check_box_properties();
    make_impl();
}

void ControlCheckBox::set_text(const std::wstring& text) {
    m_text = text;
    m_checked_text = text;
    ControlButtonBase::set_text(text);
}

bool ControlCheckBox::click(const ButtonEvent& event) {
    set_checked(!m_checked);
    return ControlButtonBase::click(event);
}

const ButtonStyles& ControlCheckBox::get_state_styles() const {
    return m_checked ? m_checked_styles : ControlButtonBase::get_state_styles();
}

void ControlCheckBox::set_checked(bool checked) {
    if (checked == m_checked) {
        return;
    }
    // The state must be stored before the implementation is told, since a menu entry reads it back
    // through is_checked().
    m_checked = checked;
    if (ControlButtonImpl* impl = get_impl()) {
        impl->set_checked(checked);
    }
    if (m_text != m_checked_text) {
        show_state_caption();
    }
    invalidate();
}

void ControlCheckBox::set_state_text(const std::wstring& text, bool for_checked) {
    (for_checked ? m_checked_text : m_text) = text;
    show_state_caption();
}

}  // namespace skinner
