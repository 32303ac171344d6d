#pragma once
// A form window's menu manager: turns the form's menu-bar entries into the platform's menu bar whenever
// they change, builds drop-down menus on demand and routes the chosen command to the entry's listener.
// The platform's managers are the menus' (skinner/menus/); a form's window gets one with the form's main
// menu (ControlMenuMain) and, until then, has one that does nothing, as a form without a main menu has no
// bar.
#include "device/window/message.h"

namespace skinner {

class Form;

class MenuManagerImpl {
  public:
    virtual ~MenuManagerImpl() = default;
    virtual void on_command(Form* form, device::WParam wparam, device::LParam lparam) = 0;
    virtual void on_init_menu_popup(Form* form, device::WParam wparam, device::LParam lparam) = 0;
    virtual void on_hotkey(Form* form, device::WParam wparam, device::LParam lparam) = 0;
    virtual void mark_dirty(Form* form) = 0;
    virtual void update(Form* form) = 0;
    virtual void set_visible(Form* form, bool shown) = 0;
};

}  // namespace skinner
