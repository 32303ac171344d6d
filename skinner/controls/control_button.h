#pragma once
// The push button every form uses (found by id, or made by the skin form's "Auto.Button" templates):
// a ControlButtonBase with the implementation the platform and its "Action" ask for, made again on
// every refresh (the action may have changed with the skin).
#include "skinner/controls/control_button_base.h"

namespace skinner {

class ControlButton : public ControlButtonBase {
  public:
    ControlButton(Container* container, const std::wstring& name, int kind = 0);
    void refresh_properties() override;

  protected:
    void make_impl();
};

}  // namespace skinner
