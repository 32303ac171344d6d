/*
 * Maintains a form's menu bar and routes its commands. When m_dirty is set, update creates the bar
 * if needed, empties it and adds the buttons afresh from the form's list. The shared state is
 * m_commands, whose indexes are the command numbers: the bar's buttons end at m_fixed_count, and
 * the entries of the popup opened last follow. on_init_menu_popup fills a popup as it opens, and
 * on_command looks a number up and calls its listener.
 */
#include "skinner/menus/menu_manager_impl_pocket.h"

#include <algorithm>

#include "device/gdi/gdi.h"
#include "device/shell/menu_bar.h"
#include "device/window/window.h"
#include "skinner/forms/form.h"
#include "skinner/forms/listener.h"
#include "skinner/forms/menu_item_list.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

// Slots 0 to 99 of m_commands stay empty, so button numbers begin at 100 and still serve directly
// as indexes.
constexpr int kFirstCommand = 100;

// Bar resource ids are borrowed from these two lists, which the managers share for the whole run.
// Five of a kind can be out at once.
std::vector<int>& pool(bool soft_keys) {
    static std::vector<int> toolbar{117, 118, 119, 120, 121};
    static std::vector<int> soft{1117, 1118, 1119, 1120, 1121};
    return soft_keys ? soft : toolbar;
}

void give_listener(MenuItem& record, Listener* listener) {
    for (MenuItem& child : record.children) {
        if (child.listener == nullptr) {
            child.listener = listener;
        }
        // Deeper levels get the listener passed in, not the one their parent may have of its own.
        give_listener(child, listener);
    }
}

std::wstring without_ampersands(const std::wstring& text) {
    std::wstring out;
    // "&File" becomes "File"; a doubled ampersand vanishes as well.
    for (wchar_t c : text) {
        if (c != L'&') {
            out += c;
        }
    }
    return out;
}

}  // namespace

size_t MenuManagerImplPocket::pool_size(bool soft_keys) {
    return pool(soft_keys).size();
}

MenuManagerImplPocket::MenuManagerImplPocket(bool soft_keys) : m_soft_keys(soft_keys) {}

MenuManagerImplPocket::~MenuManagerImplPocket() {
    if (m_bar) {
        device::destroy_window(m_bar);
    }
    // 0 means that no id was borrowed. Returning a borrowed one lets a later manager build its
    // bar.
    if (m_resource_id != 0) {
        pool(m_soft_keys).push_back(m_resource_id);
        skin_log(L"~MenuManagerImplPocket() returning id" + std::to_wstring(m_resource_id) + L"\n");
    }
}

void MenuManagerImplPocket::build(Form* form) {
    // An existing bar is kept, and an invisible form gets none yet; set_visible(true) sets m_dirty
    // so that a later update tries again.
    if ((m_bar && device::is_window(m_bar)) || !form->is_window_visible()) {
        return;
    }
    // An id still held from an earlier attempt or bar is used again instead of taking a second one
    // from the pool.
    if (m_resource_id == 0) {
        std::vector<int>& ids = pool(m_soft_keys);
        if (ids.empty()) {
            report_fatal(L"ControlMenuMainImpl", L"Add more tolbar ids to the resource file! :)");
            return;
        }
        m_resource_id = ids.back();
        ids.pop_back();
    }
    skin_log(L"MenuManagerImplPocket::build() creating " + std::to_wstring(m_resource_id) + L"\n");
    m_bar = device::create_menu_bar(form->get_window(), m_resource_id);
    if (!m_bar) {
        skin_log(L"ERROR: SHCreateMenuBar failed\n");
        return;
    }
    if (m_soft_keys) {
        skin_log(L"MenuManagerImplPocket::build() creating softbuttons\n");
        device::menu_bar_set_button_info(m_bar, 40000, L"", device::TBSTATE_INDETERMINATE);
        device::menu_bar_set_button_info(m_bar, 40001, L"", device::TBSTATE_INDETERMINATE);
        return;
    }
    skin_log(L"MenuManagerImplPocket::build() loading bitmaps\n");
    int image_size = 16;
    device::Size strip;
    if (device::get_device_caps(device::screen_dc(), device::DeviceCap::LogPixelsY) == 192) {
        strip = device::load_toolbar_strip(125);
        image_size = 32;
    }
    // When the larger strip gives no width, image_size must go back to 16 with it: a strip 160
    // wide holds 10 images of 16, but would be counted as 5 at 32.
    if (strip.width == 0) {
        strip = device::load_toolbar_strip(115);
        image_size = 16;
        if (strip.width == 0) {
            skin_log(L"ERROR: LoadBitmap failed\n");
        }
    }
    if (strip.width > 0) {
        m_image_count = strip.width / image_size;
        m_first_image = device::menu_bar_add_bitmap(m_bar, m_image_count, image_size);
    } else {
        skin_log(L"ERROR: Toolbar image failed to load\n");
    }
    reset();
}

void MenuManagerImplPocket::reset() {
    while (device::menu_bar_button_count(m_bar) > 0) {
        device::menu_bar_delete_button(m_bar, 0);
    }
    m_commands.ids.assign(kFirstCommand, L"");
    m_commands.listeners.assign(kFirstCommand, nullptr);
    m_fixed_count = kFirstCommand;
}

void MenuManagerImplPocket::add_button(const MenuItem& record, bool as_submenu, bool separator_allowed) {
    skin_log(L"wince_bug_resource_id=" + std::to_wstring(record.image) + L" text=" + record.caption +
             L" id=" + record.id + L"\n");
    device::ToolbarButton button;
    if (record.image < 0 || m_first_image < 0) {
        button.image = device::I_IMAGENONE;
    } else if (record.image < m_image_count) {
        // Record images count from the start of the strip: if the bar placed it at 15, image 2
        // becomes 17.
        button.image = m_first_image + record.image;
        skin_log(L"Using bitmap with wince_bug_resource_id=" + std::to_wstring(record.image) + L"\n");
    } else {
        button.image = device::I_IMAGENONE;
        skin_log(L"ERROR: invalid toolbar image requested. wince_bug_resource_id=" +
                 std::to_wstring(record.image) + L"\n");
    }
    button.state = record.enabled ? device::TBSTATE_ENABLED : 0;
    button.text = without_ampersands(record.caption);
    button.has_text = !button.text.empty();
    // Taken before the pushes below, so the first button after reset gets 100 and the next 101.
    button.command = static_cast<uint32_t>(m_commands.ids.size());
    m_commands.ids.push_back(record.id);
    m_commands.listeners.push_back(record.listener);
    if (as_submenu) {
        // The popup starts empty; on_init_menu_popup gives it entries when it opens.
        button.menu = device::create_popup_menu();
        button.style = device::TBSTYLE_DROPDOWN | device::BTNS_WHOLEDROPDOWN;
    }
    if (button.has_text) {
        button.style |= device::TBSTYLE_AUTOSIZE;
    }
    device::menu_bar_insert_button(m_bar, device::menu_bar_button_count(m_bar), button);
    // A separator takes no command number, so a toolbar button's number less 100 remains its
    // position in the list.
    if (record.separator_after && separator_allowed) {
        device::ToolbarButton separator;
        separator.style = device::TBSTYLE_SEP;
        device::menu_bar_insert_button(m_bar, device::menu_bar_button_count(m_bar), separator);
    }
}

void MenuManagerImplPocket::update(Form* form) {
    if (!m_dirty) {
        return;
    }
    // Cleared before build, so a failed build is not repeated at the next update unless m_dirty is
    // set again.
    m_dirty = false;
    build(form);
    if (!m_bar) {
        return;
    }
    reset();
    const MenuItemList& list = form->get_menu_item_list();
    if (m_soft_keys) {
        MenuItem left(L"#FakeId#", L"");
        MenuItem right(L"#FakeId#", L"");
        fill_left_soft_key(list, left, form->get_properties());
        fill_right_soft_key(list, right, form->get_properties());
        // The children collected here just decide between a plain button and one with a popup. The
        // left key must be added first: it gets 100, by which on_init_menu_popup knows it.
        add_button(left, !left.children.empty(), true);
        add_button(right, !right.children.empty(), true);
    } else {
        const auto& items = list.items();
        for (size_t i = 0; i < items.size(); ++i) {
            MenuItem record;
            items[i]->get_menu_item(record);
            add_button(record, items[i]->is_submenu(), i + 1 < items.size());
        }
    }
    // Marks where the bar's own numbers end: three buttons give 103.
    m_fixed_count = static_cast<int>(m_commands.ids.size());
}

void MenuManagerImplPocket::on_init_menu_popup(Form* form, device::WParam wparam, device::LParam lparam) {
    const int id = static_cast<int>(device::low_word(static_cast<uintptr_t>(lparam)));
    if (id < kFirstCommand || id >= m_fixed_count) {
        return;
    }
    // Drops the entries of the popup opened before. With three buttons the new ones start at 103
    // again; otherwise the table would grow at each opening.
    m_commands.ids.resize(static_cast<size_t>(m_fixed_count));
    m_commands.listeners.resize(static_cast<size_t>(m_fixed_count));
    const device::MenuId menu{static_cast<uint32_t>(wparam)};
    device::clear_menu(menu);
    const MenuItemList& list = form->get_menu_item_list();
    MenuItem record(L"#FakeId#", L"");
    if (m_soft_keys) {
        if (id == kFirstCommand) {
            fill_left_soft_key(list, record, form->get_properties());
        } else {
            fill_right_soft_key(list, record, form->get_properties());
        }
    } else {
        const size_t position = static_cast<size_t>(id - kFirstCommand);
        // The list may have become shorter since the bar was built.
        if (position >= list.items().size()) {
            return;
        }
        list.items()[position]->get_menu_item(record);
        // The listeners of entries with the button's id, its own included, get the record in turn.
        // give_listener follows each call, so children still without a listener go to the one just
        // asked, and later rounds leave them alone.
        for (const MenuManager::Item* entry : list.items()) {
            MenuItem other;
            entry->get_menu_item(other);
            if (other.id == record.id && other.listener != nullptr) {
                other.listener->on_init_menu(record);
                give_listener(record, other.listener);
            }
        }
    }
    record.append_children(menu, m_commands, true);
}

void MenuManagerImplPocket::on_command(Form*, device::WParam wparam, device::LParam) {
    // Numbers in the empty slots below 100 or past the end of the table are ignored.
    if (wparam < static_cast<device::WParam>(kFirstCommand) || wparam >= m_commands.ids.size()) {
        return;
    }
    // Copies: the listener may rebuild the bar while it handles the command.
    Listener* listener = m_commands.listeners[wparam];
    const std::wstring id = m_commands.ids[wparam];
    if (listener != nullptr) {
        listener->on_command(id);
    }
}

void MenuManagerImplPocket::set_visible(Form*, bool shown) {
    if (shown) {
        m_dirty = true;
    }
    if (m_bar && device::is_window(m_bar)) {
        skin_log(std::wstring(L"MenuManagerImplPocket::set_visible=") + (shown ? L"true" : L"false") + L"\n");
        device::show_window(m_bar, shown ? device::ShowCommand::ShowNoActivate : device::ShowCommand::Hide);
    }
}

}  // namespace skinner
