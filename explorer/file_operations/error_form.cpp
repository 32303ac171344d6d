#include "explorer/file_operations/error_form.h"

namespace {

void set_frame_text(skinner::Form& form, const wchar_t* name, const std::wstring& text) {
    if (auto* frame = dynamic_cast<skinner::ControlFrame*>(form.find_control(name))) {
        frame->set_text(text);
    }
}

}  // namespace

ErrorForm::ErrorForm(skinner::Form* parent, skinner::Properties* properties)
    : skinner::Form(parent, properties, L"Error"),
      m_message(this, L"frmMessage"),
      m_caption(this, L"frmCaption") {
    // A message has nothing else to do with Enter: it dismisses it, as Escape does.
    if (auto* close = dynamic_cast<skinner::PressableButton*>(find_control(L"btnClose"))) {
        set_default_button(close);
    }
}

ErrorForm::~ErrorForm() = default;

void ErrorForm::set_text(skinner::Form& form, const std::wstring& caption, const std::wstring& message) {
    set_frame_text(form, L"frmMessage", message);
    set_frame_text(form, L"frmCaption", caption);
    // The form was placed when it was made, before it had its text: a skin whose message grows with
    // its text ("AutoSize") gets the form's height for this one now.
    form.place_window();
}
