#pragma once
// Menu-bar entries placed in a form by code: a button of the bar, or one that opens a drop-down menu.
// They are controls of kind 2 that never take the focus; while shown they are in the form's list.
#include <string>

#include "skinner/forms/control.h"
#include "skinner/forms/menu_item_list.h"

namespace skinner {

class MenuMainButton : public Control, public MenuManager::Item {
  public:
    // A non-empty caption is replaced by the language's text for the id (the caption is the default).
    // Where the menu bar is soft keys, an empty caption (an entry shown by its image) is the id's text.
    MenuMainButton(Container* container, const std::wstring& id, const std::wstring& caption, int z_order,
                   const std::wstring& command = L"");
    ~MenuMainButton() override;

    void set_separator(bool separator);
    void set_image(int image);
    void set_checked(bool checked);

    void get_menu_item(MenuItem& out) const override;
    bool is_submenu() const override { return false; }
    std::wstring get_command_id() const override { return m_command.empty() ? get_id() : m_command; }
    int get_z_order() const override { return Control::get_z_order(); }

    void on_visibility_changed(bool effective) override;
    void on_enabled_changed(bool effective) override;
    void refresh_properties() override;
    bool get_want_focus() const override { return false; }

  private:
    MenuItemList& list() const;

    std::wstring m_default_caption;
    std::wstring m_caption;
    bool m_separator = false;
    bool m_checked = false;
    int m_image = -1;
    std::wstring m_command;
    bool m_listed = false;
};

class MenuMainSubMenu : public MenuMainButton {
  public:
    using MenuMainButton::MenuMainButton;
    bool is_submenu() const override { return true; }
};

}  // namespace skinner
