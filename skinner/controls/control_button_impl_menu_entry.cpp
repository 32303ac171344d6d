/*
 * Keeps a button's entry in its form's menu item list in step with the button. Construction,
 * destruction and visibility changes go through set_listed, which adds or removes this object;
 * text and enabled changes tell the list that a listed entry has changed. No caption or enabled
 * state is kept here: get_menu_item reads them from the button each time it is asked.
 */
#include "skinner/controls/control_button_impl_menu_entry.h"

#include "skinner/controls/control_button_base.h"
#include "skinner/forms/form.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

ControlButtonImplMenuEntry::ControlButtonImplMenuEntry(ControlButtonBase& button, std::wstring slot,
                                                       bool shown, bool focusable)
    : ControlButtonImpl(button, shown, focusable), m_slot(std::move(slot)) {
    set_listed(button.is_visible());
}

ControlButtonImplMenuEntry::~ControlButtonImplMenuEntry() {
    set_listed(false);
}

MenuItemList* ControlButtonImplMenuEntry::list() const {
    Form* form = button().get_form();
    return form != nullptr ? &form->get_menu_item_list() : nullptr;
}

// m_listed changes only together with the list, so a button without a form stays unlisted and a
// later call can still add it. A repeated value returns early, which keeps the entry from being
// added twice.
void ControlButtonImplMenuEntry::set_listed(bool listed) {
    MenuItemList* items = list();
    if (listed == m_listed || items == nullptr) {
        return;
    }
    m_listed = listed;
    if (listed) {
        items->add(this);
    } else {
        items->remove(this);
    }
}

void ControlButtonImplMenuEntry::changed() {
    if (MenuItemList* items = list(); items != nullptr && m_listed) {
        items->changed();
    }
}

void ControlButtonImplMenuEntry::set_text(const std::wstring&) {
    changed();
}

void ControlButtonImplMenuEntry::on_enabled_changed(bool) {
    changed();
}

void ControlButtonImplMenuEntry::on_visibility_changed(bool effective) {
    set_listed(effective);
}

void ControlButtonImplMenuEntry::get_menu_item(MenuItem& out) const {
    out = MenuItem(button().get_id(), button().get_caption());
    out.enabled = button().is_enabled();
    out.listener = &button();
}

int ControlButtonImplMenuEntry::get_z_order() const {
    // A button with z-order 3 gets 1000003.
    return button().get_z_order() + kButtonEntryZOrder;
}

}  // namespace skinner
