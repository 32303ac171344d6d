#pragma once
// The modal About box: the version line, the portal's logo with its page, the maker's page. Built from
// the about skin's form (the main form's "About" command passes "About"), run with do_modal, deleted.
#include <string>

#include "explorer/dialogs/about_controls.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"

namespace dialogs {

class FormAbout : public skinner::Form, public AboutControls {
  public:
    FormAbout(skinner::Form* parent, skinner::Properties* properties, const std::wstring& form_name,
              const std::wstring& version_text);
    ~FormAbout() override;

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;

  private:
    skinner::ControlMenuMain m_menu_main;
};

}  // namespace dialogs
