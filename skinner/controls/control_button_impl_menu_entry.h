#pragma once
// A button that stands on the soft keys as a menu entry: while the button is visible its entry is in the
// form's menu-bar list, with the button's id, caption and enabled state, and choosing it clicks the
// button (the button is the entry's listener). The slot says which soft key takes it: "#smartphone_ok#"
// the left, "#smartphone_menu#" or "" the right (soft_keys.cpp). Button entries sort after every other
// entry of the list. UI thread only.
#include <string>

#include "skinner/controls/control_button_impl.h"
#include "skinner/forms/menu_item_list.h"

namespace skinner {

class ControlButtonImplMenuEntry : public ControlButtonImpl, public MenuManager::Item {
  public:
    ControlButtonImplMenuEntry(ControlButtonBase& button, std::wstring slot, bool shown, bool focusable);
    ~ControlButtonImplMenuEntry() override;

    void set_text(const std::wstring& text) override;
    void on_enabled_changed(bool effective) override;
    void on_visibility_changed(bool effective) override;

    void get_menu_item(MenuItem& out) const override;
    bool is_submenu() const override { return false; }
    std::wstring get_command_id() const override { return m_slot; }
    int get_z_order() const override;

    bool is_listed() const { return m_listed; }

  protected:
    // The form rebuilds its soft keys.
    void changed();

  private:
    MenuItemList* list() const;
    void set_listed(bool listed);

    std::wstring m_slot;
    bool m_listed = false;
};

// Button entries come after every entry placed by code.
constexpr int kButtonEntryZOrder = 1000000;

}  // namespace skinner
