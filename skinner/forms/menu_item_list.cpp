/*
 * Keeps a form's menu-bar entries in z-order and has the form rebuild its bar after each add or
 * remove.
 */
#include "skinner/forms/menu_item_list.h"

#include <algorithm>

#include "skinner/forms/form.h"

namespace skinner {

void MenuItemList::add(MenuManager::Item* item) {
    m_items.push_back(item);
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const MenuManager::Item* a, const MenuManager::Item* b) {
                         return a->get_z_order() < b->get_z_order();
                     });
    changed();
}

void MenuItemList::remove(MenuManager::Item* item) {
    // Drops every occurrence without deleting it; an entry must leave before it is destroyed,
    // since later sorts call it.
    m_items.erase(std::remove(m_items.begin(), m_items.end(), item), m_items.end());
    changed();
}

void MenuItemList::changed() {
    if (m_form != nullptr) {
        m_form->show_menu_bar();
    }
}

}  // namespace skinner
