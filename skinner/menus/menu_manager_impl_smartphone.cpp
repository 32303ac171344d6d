/*
 * Shows a form's menu entries on two soft keys and passes the Back key on to the form. Changes
 * only raise m_dirty; update() later creates the bar if there is none and writes both captions and
 * states. No entries are kept between calls: fill() reads the form's list again for update() and
 * for a key press, so a press acts on the entries of that moment. A Back press and its release
 * arrive as two calls of on_hotkey(), joined by m_want_to_go_back.
 */
#include "skinner/menus/menu_manager_impl_smartphone.h"

#include <cctype>

#include "device/shell/menu_bar.h"
#include "device/shell/shell.h"
#include "device/window/hot_keys.h"
#include "device/window/messages.h"
#include "device/window/virtual_keys.h"
#include "device/window/window.h"
#include "skinner/forms/form.h"
#include "skinner/forms/listener.h"
#include "skinner/forms/menu_item_list.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

// The class names of the platform's edit windows, compared without regard to case.
bool is_edit_window(device::WindowId window) {
    std::string name = device::get_class_name(window).substr(0, 10);
    for (char& c : name) {
        // toupper() takes only values of unsigned char or EOF, so a negative char must be cast
        // first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name == "EDIT" || name == "CAPEDIT";
}

// A key shows greyed only when it is one entry that cannot be chosen now.
uint8_t key_state(const MenuItem& record) {
    // A key with a menu stays enabled even if its entries are all disabled, because the menu
    // itself can still be opened.
    return record.children.empty() && !record.enabled ? device::TBSTATE_INDETERMINATE
                                                      : device::TBSTATE_ENABLED;
}

}  // namespace

MenuManagerImplSmartphone::~MenuManagerImplSmartphone() {
    if (m_bar) {
        device::destroy_window(m_bar);
    }
}

// The id given here is a placeholder. When the key has exactly one entry, the filling replaces the
// whole record, so the record then carries that entry's own id, which on_command() hands to the
// listener.
MenuItem MenuManagerImplSmartphone::fill(Form* form, bool left, const std::wstring& id) {
    MenuItem record(id, L"");
    const MenuItemList& list = form->get_menu_item_list();
    if (left) {
        fill_left_soft_key(list, record, form->get_properties());
    } else {
        fill_right_soft_key(list, record, form->get_properties());
    }
    return record;
}

void MenuManagerImplSmartphone::build(Form* form) {
    // A bar that still exists is kept, and none is made while the form is hidden. If the bar's
    // window has gone although m_bar is set, a new one is created.
    if ((m_bar && device::is_window(m_bar)) || !form->is_window_visible()) {
        return;
    }
    m_bar = device::create_menu_bar(form->get_window(), device::kSmartphoneSoftKeyBar);
    if (!m_bar) {
        return;
    }
    // Both keys start blank and greyed; update() writes the real texts right after build()
    // returns.
    device::menu_bar_set_button_info(m_bar, device::kLeftSoftKey, L"", device::TBSTATE_INDETERMINATE);
    device::menu_bar_set_button_info(m_bar, device::kRightSoftKey, L"", device::TBSTATE_INDETERMINATE);
    device::menu_bar_override_back_key(m_bar);
}

void MenuManagerImplSmartphone::update(Form* form) {
    if (!m_dirty) {
        return;
    }
    // The flag falls before build(), so an update that finds no bar and a hidden form is not
    // repeated on the next call. set_visible(true) raises it again.
    m_dirty = false;
    build(form);
    if (!m_bar) {
        return;
    }
    const MenuItem left = fill(form, true, L"#FakeIdSoft1#");
    const MenuItem right = fill(form, false, L"#FakeIdSoft2#");
    device::menu_bar_set_button_info(m_bar, device::kLeftSoftKey, left.caption, key_state(left));
    device::menu_bar_set_button_info(m_bar, device::kRightSoftKey, right.caption, key_state(right));
}

void MenuManagerImplSmartphone::on_command(Form* form, device::WParam wparam, device::LParam) {
    const bool left = wparam == device::kLeftSoftKey;
    if (!left && wparam != device::kRightSoftKey) {
        return;
    }
    const MenuItem record = fill(form, left, L"#FakeId#");
    if (record.children.empty()) {
        // A disabled entry does nothing when its key is pressed, which matches the greyed state
        // from key_state().
        if (record.listener != nullptr && record.enabled) {
            record.listener->on_command(record.id);
        }
        return;
    }
    // The menu stands on the bar, at the screen's left edge for the left key and its right for the right
    // one; the point is the form's, wherever the form lies in the work area.
    Point origin;
    Point size;
    get_workarea(origin, size, true);
    // On a screen of 176 by 220 the work area starts at y = 20 and is 180 high, so the corner is
    // at y = 201, with x = 0 for the left key and 176 for the right.
    const device::Point corner{origin.x + (left ? 0 : size.x), origin.y + size.y + 1};
    const device::Point at = device::screen_to_client(form->get_window(), corner);
    Listener* chosen_listener = nullptr;
    const std::wstring chosen =
        record.track_popup_menu(form, {at.x, at.y}, left ? HAlignment::Left : HAlignment::Right,
                                VAlignment::Bottom, &chosen_listener);
    if (!chosen.empty() && chosen_listener != nullptr) {
        chosen_listener->on_command(chosen);
    }
}

void MenuManagerImplSmartphone::on_hotkey(Form* form, device::WParam wparam, device::LParam lparam) {
    const auto bits = static_cast<uintptr_t>(lparam);
    // The low word of a WM_HOTKEY lparam holds the modifiers and the high word the virtual key.
    if (device::high_word(bits) != device::VK_ESCAPE) {
        return;
    }
    // This test comes before the split into press and release, so a focused edit gets both and the
    // form hears of neither.
    if (const device::WindowId focus = device::get_focus(); focus && is_edit_window(focus)) {
        device::send_back_to_focus_window(device::WM_HOTKEY, wparam, lparam);
        return;
    }
    if ((device::low_word(bits) & device::MOD_KEYUP) != 0) {
        form->on_keyup(KEY_ESCAPE);
        form->on_keyup(KEY_BACKSPACE);
        if (m_want_to_go_back) {
            // Cleared before going back, so one unhandled press leads back once.
            m_want_to_go_back = false;
            skin_log(L"SHSendBackToFocusWindow\n");
            device::navigate_back();
        }
        return;
    }
    // Both calls are made before the results are tested. Joined in one condition, a handled Escape
    // would keep Backspace from the form, which gets the release of both keys.
    const bool escape = form->on_keydown(KEY_ESCAPE);
    const bool backspace = form->on_keydown(KEY_BACKSPACE);
    if (!escape && !backspace && form->get_parent_form() == nullptr) {
        skin_log(L"want_to_go_back = true\n");
        m_want_to_go_back = true;
    }
}

void MenuManagerImplSmartphone::set_visible(Form*, bool shown) {
    // The entries may have changed while the form was hidden, and build() may have been put off,
    // so the next update() must run in full.
    if (shown) {
        m_dirty = true;
    }
    if (m_bar && device::is_window(m_bar)) {
        device::show_window(m_bar, shown ? device::ShowCommand::ShowNoActivate : device::ShowCommand::Hide);
    }
}

}  // namespace skinner
