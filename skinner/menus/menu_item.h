#pragma once
// Menus described by values: a MenuItem holds an entry's id (the command text given to its listener),
// caption, flags and children. Menu bars, soft keys and popup menus are built from these records.
#include <string>
#include <vector>

#include "device/shell/menu.h"
#include "skinner/draw/point.h"

namespace skinner {

class Form;
class Listener;
struct MenuItem;

// The child entries of a MenuItem.
class VBCollection {
  public:
    // A bad position ends the program ("VBCollection::operator[]", "pos is invalid").
    MenuItem& operator[](int position);
    const MenuItem& operator[](int position) const;
    // The first child with the id; none ends the program ("id is not found").
    MenuItem& operator[](const std::wstring& id);

    void push_back(const MenuItem& item);
    int size() const;
    bool empty() const;
    void clear();
    std::vector<MenuItem>::iterator begin();
    std::vector<MenuItem>::iterator end();
    std::vector<MenuItem>::const_iterator begin() const;
    std::vector<MenuItem>::const_iterator end() const;
    MenuItem& back();

  private:
    std::vector<MenuItem> m_items;
};

// Command ids handed to the platform: the position in these vectors is the command number.
struct CommandTable {
    std::vector<std::wstring> ids;
    std::vector<Listener*> listeners;
};

struct MenuItem {
    MenuItem() = default;
    MenuItem(const std::wstring& item_id, const std::wstring& item_caption)
        : id(item_id), caption(item_caption) {}

    void set_listener(Listener* l) { listener = l; }
    // "caption", or "caption\tshortcut" when there is a shortcut.
    std::wstring menu_text() const;

    // Appends this entry (leaf: the next command number; with children: a sub-menu) to a native menu.
    void append_to_menu(device::MenuId menu, CommandTable& commands, bool with_listeners, bool is_last) const;
    void append_children(device::MenuId menu, CommandTable& commands, bool with_listeners) const;

    // Shows the children as a popup menu at a point of the form's client area; answers the chosen
    // child's id (empty when cancelled) and, when asked, its listener.
    std::wstring track_popup_menu(Form* form, Point point, HAlignment h, VAlignment v,
                                  Listener** chosen_listener = nullptr) const;
    // The same, aligned left and top.
    std::wstring popup(Form* form, Point point, Listener** chosen_listener = nullptr) const;

    VBCollection children;
    std::wstring id;
    Listener* listener = nullptr;
    std::wstring caption;
    std::wstring shortcut;
    bool enabled = true;
    bool separator_after = false;
    bool checked = false;
    int image = -1;
};

// The collection's members need the whole MenuItem.
inline int VBCollection::size() const {
    return static_cast<int>(m_items.size());
}
inline bool VBCollection::empty() const {
    return m_items.empty();
}
inline void VBCollection::clear() {
    m_items.clear();
}
inline std::vector<MenuItem>::iterator VBCollection::begin() {
    return m_items.begin();
}
inline std::vector<MenuItem>::iterator VBCollection::end() {
    return m_items.end();
}
inline std::vector<MenuItem>::const_iterator VBCollection::begin() const {
    return m_items.begin();
}
inline std::vector<MenuItem>::const_iterator VBCollection::end() const {
    return m_items.end();
}
inline MenuItem& VBCollection::back() {
    return m_items.back();
}

}  // namespace skinner
