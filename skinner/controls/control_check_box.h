#pragma once
// A two-state button: a second set of looks ("CheckedNormal" and so on) and a second caption
// ("CheckedText") for the checked state. A click toggles the state before the listener hears of it.
// "Checked" is read from the skin when the box is made, not on a skin refresh, so a refresh never
// undoes a choice the user has not saved yet; the caption always follows the current state.
#include "skinner/controls/control_button_base.h"

namespace skinner {

class ControlCheckBox : public ControlButtonBase {
  public:
    ControlCheckBox(Container* container, const std::wstring& name, int kind = 0);
    ~ControlCheckBox() override;

    // Both captions.
    void set_text(const std::wstring& text) override;
    bool click(const ButtonEvent& event) override;
    const ButtonStyles& get_state_styles() const override;
    void refresh_properties() override;

    virtual void set_checked(bool checked);
    virtual void set_state_text(const std::wstring& text, bool for_checked);
    bool is_checked() const { return m_checked; }
    const std::wstring& get_unchecked_text() const { return m_text; }
    const std::wstring& get_checked_text() const { return m_checked_text; }

  private:
    void read_check_box_properties();
    void show_state_caption();
    void make_impl();

    std::wstring m_text;
    std::wstring m_checked_text;
    bool m_checked = false;
    ButtonStyles m_checked_styles;
};

}  // namespace skinner
