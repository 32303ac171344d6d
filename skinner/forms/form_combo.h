#pragma once
// The drop-down form of combo boxes: a popup window at a point of its parent form that holds the pen
// capture while open. A press outside it, or the capture going to another window, closes it. Its owner
// runs `run_message_loop` while it is open and destroys it afterwards.
//
// The window is made directly as a top-level tool window owned by the parent's window at the screen
// point (rather than as a child that is then detached), so it takes the keyboard focus and the capture
// without taking activation from the form below it.
#include "skinner/forms/form.h"

namespace skinner {

class FormCombo : public Form {
  public:
    FormCombo(Form* parent, Properties* properties, const std::wstring& form_name, Listener* owner,
              Point origin, Point size);
    bool can_close() override;
    void place_window() override {}
};

}  // namespace skinner
