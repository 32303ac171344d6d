// Filling the two soft-key menus from a form's menu-bar entries.
#include <functional>

#include "skinner/forms/listener.h"
#include "skinner/forms/menu_item_list.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/skin/properties.h"

namespace skinner {
namespace {

const wchar_t* const kOk = L"#smartphone_ok#";
const wchar_t* const kMenu = L"#smartphone_menu#";
const wchar_t* const kTab = L"#smartphone_tab#";

// Only gaps are filled: an item that has a listener keeps it, but its children are still searched
// for items without one.
void give_listener(MenuItem& record, Listener* listener) {
    if (record.listener == nullptr) {
        record.listener = listener;
    }
    for (MenuItem& child : record.children) {
        give_listener(child, listener);
    }
}

void add_entry(const MenuManager::Item* entry, MenuItem& record, bool keep_submenus) {
    MenuItem item;
    entry->get_menu_item(item);
    if (!entry->is_submenu()) {
        record.children.push_back(item);
        return;
    }
    if (item.listener != nullptr) {
        // This must run before the children are copied below, because the listener may still fill
        // or change the item's menu.
        item.listener->on_init_menu(item);
    }
    if (keep_submenus) {
        record.children.push_back(item);
    } else {
        // The submenu is dissolved: its children go straight into the key's menu, and the first
        // submenu with a caption lends it to a key that has none.
        for (const MenuItem& child : item.children) {
            record.children.push_back(child);
        }
        if (record.caption.empty()) {
            record.caption = item.caption;
        }
    }
    give_listener(record, item.listener);
}

// No children: the key stays empty. One: the key is that entry. More: a menu with a caption.
void finish(MenuItem& record, Properties* properties, const wchar_t* key, const wchar_t* default_caption) {
    if (record.children.empty()) {
        return;
    }
    if (record.children.size() == 1) {
        // The copy is needed because children[0] lies inside record; assigning it directly would
        // overwrite the vector that holds the source. If the only entry is a kept submenu with
        // three children, the key becomes that submenu and opens those three.
        const MenuItem only = record.children[0];
        record = only;
        return;
    }
    if (record.caption.empty()) {
        record.caption = properties != nullptr ? properties->translate_with_default(key, default_caption)
                                               : std::wstring(default_caption);
    }
}

void mark_group_end(MenuItem& record) {
    // With nothing before the group there is nothing to mark, so a menu cannot start with a
    // separator.
    if (!record.children.empty()) {
        record.children.back().separator_after = true;
    }
}

}  // namespace

void fill_left_soft_key(const MenuItemList& list, MenuItem& record, Properties* properties) {
    for (const MenuManager::Item* entry : list.items()) {
        if (entry->get_command_id() == kOk) {
            add_entry(entry, record, false);
        }
    }
    finish(record, properties, L"menuSoftButtonOk", L"Action");
}

void fill_right_soft_key(const MenuItemList& list, MenuItem& record, Properties* properties) {
    for (const MenuManager::Item* entry : list.items()) {
        const std::wstring id = entry->get_command_id();
        if (id != kOk && id != kMenu && id != kTab) {
            add_entry(entry, record, true);
        }
    }
    // Entries A and B, a menu group M1 and M2 and a tab group T1 and T2 come out in that order,
    // with separators after B, M2 and T2. M2 is marked twice, as the end of its group and as the
    // item before the next, which changes nothing.
    for (const wchar_t* group : {kMenu, kTab}) {
        bool first = true;
        for (const MenuManager::Item* entry : list.items()) {
            if (entry->get_command_id() == group) {
                if (first) {
                    mark_group_end(record);
                    first = false;
                }
                add_entry(entry, record, false);
            }
        }
        if (!first) {
            mark_group_end(record);
        }
    }
    finish(record, properties, L"menuSoftButtonMenu", L"Menu");
}

}  // namespace skinner
