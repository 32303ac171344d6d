/*
 * Keeps the state of a menu entry and reports its changes to the form's menu item list. The button
 * is in that list while it is visible, and m_listed records whether it was added. get_menu_item
 * writes the current state into a record on request, so a reader gets the values of that moment.
 */
#include "skinner/menus/menu_main_button.h"

#include "skinner/forms/form.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

MenuMainButton::MenuMainButton(Container* container, const std::wstring& id, const std::wstring& caption,
                               int z_order, const std::wstring& command)
    : Control(container, id, 2), m_default_caption(caption), m_caption(caption), m_command(command) {
    // Soft-key menus show no images: an entry the toolbar shows as its image alone is named there.
    if (m_default_caption.empty() && has_soft_keys()) {
        m_default_caption = id;
        m_caption = id;
    }
    Control::set_z_order(z_order);
    set_want_focus(false);
    if (!m_caption.empty()) {
        m_caption = translate_default(id, caption);
    }
    // Virtual calls made while Control is being constructed do not reach this class, so a button
    // visible from the start is added here.
    if (is_visible()) {
        m_listed = true;
        list().add(this);
    }
}

MenuMainButton::~MenuMainButton() {
    // The list holds a pointer to this button, which must be gone before the object is.
    if (m_listed) {
        list().remove(this);
    }
}

MenuItemList& MenuMainButton::list() const {
    return get_form()->get_menu_item_list();
}

void MenuMainButton::set_separator(bool separator) {
    // An unchanged value is not reported; set_image and set_checked keep the same rule.
    if (separator != m_separator) {
        m_separator = separator;
        list().changed();
    }
}

void MenuMainButton::set_image(int image) {
    if (image != m_image) {
        m_image = image;
        list().changed();
    }
}

void MenuMainButton::set_checked(bool checked) {
    if (checked != m_checked) {
        m_checked = checked;
        list().changed();
    }
}

void MenuMainButton::get_menu_item(MenuItem& out) const {
    out = MenuItem(get_id(), m_caption);
    out.enabled = is_enabled();
    out.separator_after = m_separator;
    out.checked = m_checked;
    out.image = m_image;
    // The button itself receives the command. The cast is needed because this method is const and
    // the record's pointer is not.
    out.listener = const_cast<MenuMainButton*>(this);
}

void MenuMainButton::on_visibility_changed(bool effective) {
    // Comparing with m_listed keeps a repeated notice from adding or removing the button twice.
    if (effective && !m_listed) {
        m_listed = true;
        list().add(this);
    } else if (!effective && m_listed) {
        m_listed = false;
        list().remove(this);
    }
}

void MenuMainButton::on_enabled_changed(bool) {
    list().changed();
}

void MenuMainButton::refresh_properties() {
    Control::refresh_properties();
    if (!m_default_caption.empty()) {
        // Starts from the kept default, since m_caption may already hold translated text.
        m_caption = translate_default(get_id(), m_default_caption);
    }
    list().changed();
}

}  // namespace skinner
