#pragma once
// A skinned question with up to five answer buttons ("ConfirmYesNo" for two, "Confirm5Way" for five).
// The buttons are the skin's own controls, recognised by name when clicked; a click on one stores its
// answer and closes the form. A form closed any other way answers No.
#include <string>

#include "explorer/file_operations/file_operation_answer.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"

class ConfirmForm : public skinner::Form {
  public:
    ConfirmForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& form_name);
    ~ConfirmForm() override;

    // Runs the form modally and returns the answer.
    FileOperationAnswer ask();

    void on_click(skinner::Control* source, const skinner::ButtonEvent& event) override;

  private:
    skinner::ControlFrame m_message;
    skinner::ControlFrame m_caption;
    FileOperationAnswer m_answer = No;
};
