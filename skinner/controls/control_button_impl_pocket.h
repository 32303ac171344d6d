#pragma once
// The button implementations of the Pocket PC path:
//  - OK: the skinned button is neither drawn nor tapped; the title strip shows a Done button for the
//    form's window, whose WM_COMMAND IDOK clicks the button. Deleting the implementation hides Done.
//  - Close: a drawn button whose click, after the listener's turn, closes the form (WM_CLOSE is
//    posted, so the listener hears of the click first).
//  - Caption: not drawn; its caption is the form window's title.
#include "device/window/message.h"
#include "skinner/controls/control_button_impl.h"
#include "skinner/forms/control_subclass.h"

namespace skinner {

class ControlButtonImplOKPocket : public ControlButtonImpl, public ControlSubclass {
  public:
    explicit ControlButtonImplOKPocket(ControlButtonBase& button);
    ~ControlButtonImplOKPocket() override;

    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;
};

class ControlButtonImplClosePocket : public ControlButtonImpl {
  public:
    explicit ControlButtonImplClosePocket(ControlButtonBase& button, bool shown = true, bool focusable = true)
        : ControlButtonImpl(button, shown, focusable) {}
    void on_click(const ButtonEvent& event) override;
};

class ControlButtonImplCaptionPocket : public ControlButtonImpl {
  public:
    explicit ControlButtonImplCaptionPocket(ControlButtonBase& button);
    void set_text(const std::wstring& text) override;
};

}  // namespace skinner
