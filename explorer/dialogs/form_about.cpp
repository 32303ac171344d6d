/*
 * Builds the About form with its shared controls and closes it on btnOk, handing each click on to
 * AboutControls.
 */
#include "explorer/dialogs/form_about.h"

namespace dialogs {

FormAbout::FormAbout(skinner::Form* parent, skinner::Properties* properties, const std::wstring& form_name,
                     const std::wstring& version_text)
    : skinner::Form(parent, properties, form_name),
      AboutControls(this, version_text),
      m_menu_main(this, L"MenuMain") {}

FormAbout::~FormAbout() = default;

void FormAbout::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    if (control->get_id() == L"btnOk") {
        close();
    }
    // Reached for btnOk too, since no return follows close().
    AboutControls::on_click(control);
}

}  // namespace dialogs
