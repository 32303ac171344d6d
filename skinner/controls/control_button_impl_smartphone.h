#pragma once
// The button implementations of the Smartphone, which has soft keys and no pen to tap a drawn button:
//  - menu entries (control_button_impl_menu_entry.h): the button is not drawn and stands on a soft key
//    instead, OK and Yes on the left one, Cancel and focusable plain buttons on the right one;
//  - Close: such an entry whose click, after the listener's turn, closes the form;
//  - a check box as an entry that shows its checked state;
//  - Caption: not drawn; its caption is the form window's title.
#include "skinner/controls/control_button_impl_menu_entry.h"

namespace skinner {

class ControlCheckBox;

class ControlButtonImplMenuSmartphone : public ControlButtonImplMenuEntry {
  public:
    ControlButtonImplMenuSmartphone(ControlButtonBase& button, std::wstring slot)
        : ControlButtonImplMenuEntry(button, std::move(slot), false, false) {}
};

class ControlButtonCloseSmartphone : public ControlButtonImplMenuSmartphone {
  public:
    explicit ControlButtonCloseSmartphone(ControlButtonBase& button)
        : ControlButtonImplMenuSmartphone(button, L"") {}
    void on_click(const ButtonEvent& event) override;
};

class ControlCheckBoxImplMenuSmartphone : public ControlButtonImplMenuSmartphone {
  public:
    ControlCheckBoxImplMenuSmartphone(ControlCheckBox& check_box, std::wstring slot);
    void set_checked(bool checked) override;
    void get_menu_item(MenuItem& out) const override;

  private:
    ControlCheckBox& m_check_box;
};

class ControlButtonImplCaptionSmartphone : public ControlButtonImpl {
  public:
    explicit ControlButtonImplCaptionSmartphone(ControlButtonBase& button);
    void set_text(const std::wstring& text) override;
};

}  // namespace skinner
