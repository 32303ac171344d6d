#pragma once
// The button implementations of the Pocket PC path:
//  - OK: the skinned button is neither drawn nor tapped; the title strip shows a Done button for the
//    form's window, whose WM_COMMAND IDOK clicks the button. Deleting the implementation hides Done.
//  - Close: a drawn button whose click, after the listener's turn, closes the form (WM_CLOSE is
//    posted, so the listener hears of the click first).
//  - Caption: not drawn; its caption is the form window's title.
//  - With soft keys, the menu entries (control_button_impl_menu_entry.h): a Yes or Cancel button stays
//    drawn and also stands on a soft key; an OK button is the Done button and the left soft key's entry.
#include "device/window/message.h"
#include "skinner/controls/control_button_impl.h"
#include "skinner/controls/control_button_impl_menu_entry.h"
#include "skinner/forms/control_subclass.h"

namespace skinner {

// The title strip's Done button for the button's form, for as long as this lives: its IDOK clicks the
// button.
class DoneButtonHook : public ControlSubclass {
  public:
    explicit DoneButtonHook(ControlButtonBase& button);
    ~DoneButtonHook() override;

    device::LResult handle_message(uint32_t message, device::WParam wparam, device::LParam lparam,
                                   bool* call_default) override;

  private:
    ControlButtonBase& m_button;
};

class ControlButtonImplOKPocket : public ControlButtonImpl {
  public:
    explicit ControlButtonImplOKPocket(ControlButtonBase& button)
        : ControlButtonImpl(button, false, false), m_done(button) {}

  private:
    DoneButtonHook m_done;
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

// A button on a soft key of a Pocket PC with soft keys.
class ControlButtonImplMenu5Pocket : public ControlButtonImplMenuEntry {
  public:
    ControlButtonImplMenu5Pocket(ControlButtonBase& button, std::wstring slot, bool shown, bool focusable)
        : ControlButtonImplMenuEntry(button, std::move(slot), shown, focusable) {}
};

// The OK button with soft keys: not drawn, the left soft key's entry and the Done button. The Done
// button goes before the entry does.
class ControlButtonImplMenu5PocketOK : public ControlButtonImplMenu5Pocket {
  public:
    explicit ControlButtonImplMenu5PocketOK(ControlButtonBase& button)
        : ControlButtonImplMenu5Pocket(button, L"#smartphone_ok#", false, false), m_done(button) {}

  private:
    DoneButtonHook m_done;
};

}  // namespace skinner
