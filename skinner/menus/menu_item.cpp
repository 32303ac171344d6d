/*
 * Builds native menus from MenuItem trees and turns a chosen command number back into an id.
 * append_to_menu and append_children call each other down the tree and share a CommandTable, in
 * which a leaf's position is its command number. track_popup_menu seeds that table, builds a
 * temporary menu, shows it and looks the answer up.
 */
#include "skinner/menus/menu_item.h"

#include "device/window/window.h"
#include "skinner/forms/form.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {

MenuItem& VBCollection::operator[](int position) {
    if (position < 0 || position >= size()) {
        report_fatal(L"VBCollection::operator[]", L"pos is invalid");
    }
    // Should report_fatal return, at() still throws std::out_of_range, also for a negative
    // position, which the cast turns into a huge number.
    return m_items.at(static_cast<size_t>(position));
}

const MenuItem& VBCollection::operator[](int position) const {
    if (position < 0 || position >= size()) {
        report_fatal(L"VBCollection::operator[]", L"pos is invalid");
    }
    return m_items.at(static_cast<size_t>(position));
}

MenuItem& VBCollection::operator[](const std::wstring& id) {
    for (MenuItem& item : m_items) {
        if (item.id == id) {
            return item;
        }
    }
    report_fatal(L"VBCollection::operator[]", L"id is not found");
    // There is no element to return a reference to, so this throws if report_fatal comes back.
    throw std::out_of_range("VBCollection: id is not found");
}

void VBCollection::push_back(const MenuItem& item) {
    m_items.push_back(item);
}

std::wstring MenuItem::menu_text() const {
    return shortcut.empty() ? caption : caption + L"\t" + shortcut;
}

void MenuItem::append_to_menu(device::MenuId menu, CommandTable& commands, bool with_listeners,
                              bool is_last) const {
    uint32_t flags = device::MF_STRING;
    if (!enabled) {
        flags |= device::MF_GRAYED;
    }
    if (checked) {
        flags |= device::MF_CHECKED;
    }
    if (children.empty()) {
        // The number is the table's size before the push below, so it equals the index the id is
        // about to get.
        device::append_menu(menu, flags, commands.ids.size(), menu_text());
        commands.ids.push_back(id);
        if (with_listeners) {
            // The two vectors stay parallel only if the calls sharing a table all pass true.
            commands.listeners.push_back(listener);
        }
    } else {
        // A sub-menu takes no command number itself. With slot 0 already filled, Open, a sub-menu
        // of A and B, then Close get 1, 2, 3 and 4.
        const device::MenuId sub = device::create_popup_menu();
        append_children(sub, commands, with_listeners);
        device::append_menu(menu, flags | device::MF_POPUP, sub.value, menu_text());
    }
    // The last entry's separator is left out, as it would have nothing below it to divide off.
    if (separator_after && !is_last) {
        device::append_menu(menu, device::MF_SEPARATOR, 0, L"");
    }
}

void MenuItem::append_children(device::MenuId menu, CommandTable& commands, bool with_listeners) const {
    for (int i = 0; i < children.size(); ++i) {
        children[i].append_to_menu(menu, commands, with_listeners, i + 1 == children.size());
    }
}

std::wstring MenuItem::track_popup_menu(Form* form, Point point, HAlignment h, VAlignment v,
                                        Listener** chosen_listener) const {
    // Command 0 is the cancelled menu: an empty id and no listener.
    CommandTable commands;
    commands.ids.push_back(L"");
    commands.listeners.push_back(nullptr);
    const device::MenuId menu = device::create_popup_menu();
    append_children(menu, commands, true);
    const device::WindowId window = form != nullptr ? form->get_window() : device::kNoWindow;
    const device::Point at = device::client_to_screen(window, {point.x, point.y});
    uint32_t flags = device::TPM_RETURNCMD;
    flags |= h == HAlignment::Center  ? device::TPM_CENTERALIGN
             : h == HAlignment::Right ? device::TPM_RIGHTALIGN
                                      : device::TPM_LEFTALIGN;
    flags |= v == VAlignment::VCenter  ? device::TPM_VCENTERALIGN
             : v == VAlignment::Bottom ? device::TPM_BOTTOMALIGN
                                       : device::TPM_TOPALIGN;
    uint32_t chosen = device::track_popup_menu(menu, flags, at, window);
    device::destroy_menu(menu);
    // A number outside the table counts as cancelled, which keeps both lookups below in range.
    if (chosen >= commands.ids.size()) {
        chosen = 0;
    }
    if (chosen_listener != nullptr) {
        *chosen_listener = commands.listeners[chosen];
    }
    return commands.ids[chosen];
}

std::wstring MenuItem::popup(Form* form, Point point, Listener** chosen_listener) const {
    return track_popup_menu(form, point, HAlignment::Left, VAlignment::Top, chosen_listener);
}

}  // namespace skinner
