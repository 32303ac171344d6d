#pragma once
// The Pocket PC menu manager: the form's menu-bar entries as the shell's menu bar, either a row of
// buttons (toolbar mode; entries with children open drop-down menus) or two soft keys whose menus are
// filled from the entries (soft-key mode). Command numbers start at 100; below them are placeholders.
//
// Menu-bar resource ids come from two process-wide pools of five (117-121 toolbar, 1117-1121 soft
// keys). A manager takes one id the first time it builds its bar and keeps it until it is destroyed,
// also when building fails, so failed attempts cannot drain the pool.
#include <string>
#include <vector>

#include "device/base/window_id.h"
#include "skinner/forms/menu_manager_impl.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

class Listener;
class Properties;

class MenuManagerImplPocket : public MenuManagerImpl {
  public:
    explicit MenuManagerImplPocket(bool soft_keys);
    ~MenuManagerImplPocket() override;

    void on_command(Form* form, device::WParam wparam, device::LParam lparam) override;
    void on_init_menu_popup(Form* form, device::WParam wparam, device::LParam lparam) override;
    void on_hotkey(Form*, device::WParam, device::LParam) override {}
    void mark_dirty(Form*) override { m_dirty = true; }
    void update(Form* form) override;
    void set_visible(Form* form, bool shown) override;

    device::WindowId get_menu_bar() const { return m_bar; }
    int get_fixed_count() const { return m_fixed_count; }
    const CommandTable& get_commands() const { return m_commands; }
    bool is_dirty() const { return m_dirty; }

    // The ids left in a pool, for tests.
    static size_t pool_size(bool soft_keys);

  private:
    void build(Form* form);
    void reset();
    void add_button(const MenuItem& record, bool as_submenu, bool separator_allowed);

    device::WindowId m_bar;
    int m_resource_id = 0;  // 0: none taken yet
    CommandTable m_commands;
    int m_fixed_count = 0;
    int m_first_image = -1;
    int m_image_count = 0;
    bool m_soft_keys = false;
    bool m_dirty = false;
};

class MenuItemList;

// The two soft-key menus, filled from a form's entries (shared with the Smartphone bar).

void fill_left_soft_key(const MenuItemList& list, MenuItem& record, Properties* properties);
void fill_right_soft_key(const MenuItemList& list, MenuItem& record, Properties* properties);

}  // namespace skinner
