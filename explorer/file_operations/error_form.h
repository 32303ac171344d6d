#pragma once
// A skinned message with a caption (skin form "Error"). It handles no clicks itself: the skin gives it
// the button that closes it.
#include <string>

#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"

class ErrorForm : public skinner::Form {
  public:
    ErrorForm(skinner::Form* parent, skinner::Properties* properties);
    ~ErrorForm() override;

    // Fills the "frmCaption" and "frmMessage" frames of a message or question form (ConfirmForm too)
    // and sizes the form to them.
    static void set_text(skinner::Form& form, const std::wstring& caption, const std::wstring& message);

  private:
    skinner::ControlFrame m_message;
    skinner::ControlFrame m_caption;
};
