#pragma once
// The Smartphone's menu manager: a bar of two soft keys whose texts and actions come from the form's
// menu-bar entries (the left key from the "#smartphone_ok#" entries, the right from all the others;
// soft_keys.cpp), and the Back key. A key with one entry acts at once; a key with more opens their menu
// just above the bar. Back goes to an edit that has the focus (it deletes a character there); else the
// form hears of it as Escape and Backspace, and a top-level form that handled neither goes back to the
// program before it when the key is let go. UI thread only.
#include "device/base/window_id.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

class MenuManagerImplSmartphone : public MenuManagerImpl {
  public:
    MenuManagerImplSmartphone() = default;
    ~MenuManagerImplSmartphone() override;
    MenuManagerImplSmartphone(const MenuManagerImplSmartphone&) = delete;
    MenuManagerImplSmartphone& operator=(const MenuManagerImplSmartphone&) = delete;

    // WM_COMMAND of a soft key: its entry's command, or its entries' menu.
    void on_command(Form* form, device::WParam wparam, device::LParam lparam) override;
    void on_init_menu_popup(Form*, device::WParam, device::LParam) override {}
    // WM_HOTKEY of the Back key.
    void on_hotkey(Form* form, device::WParam wparam, device::LParam lparam) override;
    void mark_dirty(Form*) override { m_dirty = true; }
    void update(Form* form) override;
    void set_visible(Form* form, bool shown) override;

    device::WindowId get_menu_bar() const { return m_bar; }
    bool is_dirty() const { return m_dirty; }
    bool wants_to_go_back() const { return m_want_to_go_back; }

  private:
    void build(Form* form);
    // The key's entries from the form's list, as the key shows them.
    static MenuItem fill(Form* form, bool left, const std::wstring& id);

    device::WindowId m_bar;
    bool m_dirty = false;
    bool m_want_to_go_back = false;  // a Back press nothing handled waits for its release
};

}  // namespace skinner
