#pragma once
// The menu-bar entries of one form, and the interface an entry offers. The list is kept sorted by the
// entries' z-order (equal ones in insertion order); every change asks the form to rebuild its bar. The
// form keeps the list; the menu managers (skinner/menus/) turn its entries into the bar.
#include <string>
#include <vector>

namespace skinner {

class Form;
struct MenuItem;

class MenuManager {
  public:
    class Item {
      public:
        virtual ~Item() = default;
        virtual void get_menu_item(MenuItem& out) const = 0;
        virtual bool is_submenu() const = 0;
        virtual std::wstring get_command_id() const = 0;
        virtual int get_z_order() const = 0;
    };
};

class MenuItemList {
  public:
    explicit MenuItemList(Form* form) : m_form(form) {}
    void add(MenuManager::Item* item);
    void remove(MenuManager::Item* item);
    // The form's show_menu_bar (nothing without a main menu).
    void changed();
    const std::vector<MenuManager::Item*>& items() const { return m_items; }
    Form* get_form() const { return m_form; }

  private:
    Form* m_form;
    std::vector<MenuManager::Item*> m_items;
};

}  // namespace skinner
