// Hardware buttons: the shell's bindings and the windows' hot keys, under the window system's lock.
#include "device/window/hot_keys.h"

#include "device/window/messages.h"
#include "device/window/window_manager.h"

namespace device {

using detail::WindowManager;

bool has_unregister_func1() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_unregister_func1;
}

bool unregister_func1(uint32_t modifiers, uint32_t virtual_key) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    if (!wm.m_unregister_func1 || modifiers != MOD_WIN) {
        return false;
    }
    // Erasing a button the shell does not hold does nothing and still gives true. The button is
    // now an ordinary key until a window registers it.
    wm.m_shell_buttons.erase(virtual_key);
    return true;
}

// The key need not be one of the device's buttons: any key that neither the shell nor another
// window holds can be taken.
bool register_hot_key(WindowId window, int id, uint32_t modifiers, uint32_t virtual_key) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const detail::WindowRecord* w = wm.find(window);
    if (w == nullptr || w->destroying || modifiers != MOD_WIN || wm.m_shell_buttons.count(virtual_key) != 0) {
        return false;
    }
    const auto it = wm.m_hot_keys.find(virtual_key);
    if (it != wm.m_hot_keys.end() && it->second.window != window) {
        return false;
    }
    // Overwrites the window's own earlier entry, so a button has one id at a time: registering
    // 0xC1 with id 1 and then id 2 leaves only id 2.
    wm.m_hot_keys[virtual_key] = detail::HotKeyRecord{window, id};
    return true;
}

// Removes one entry per call, so a window that gave the same id to two buttons has to call twice.
bool unregister_hot_key(WindowId window, int id) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    for (auto it = wm.m_hot_keys.begin(); it != wm.m_hot_keys.end(); ++it) {
        if (it->second.window == window && it->second.id == id) {
            // Only the device's own buttons go back to the shell; another key becomes an ordinary
            // key again. The key is read before the erase, which invalidates the iterator.
            if (wm.m_buttons.count(it->first) != 0) {
                wm.m_shell_buttons.insert(it->first);
            }
            wm.m_hot_keys.erase(it);
            return true;
        }
    }
    return false;
}

bool register_shell_key(WindowId shell_window, uint32_t virtual_key, WindowId served) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    const detail::WindowRecord* w = wm.find(shell_window);
    if (w == nullptr || w->destroying || wm.find(served) == nullptr) {
        return false;
    }
    // Dropping the pair's old entry first avoids duplicates and lets a repeated registration move
    // to the front, where route_shell_key looks first.
    std::erase_if(wm.m_shell_keys, [&](const detail::ShellKeyRecord& r) {
        return r.window == shell_window && r.virtual_key == virtual_key;
    });
    wm.m_shell_keys.insert(wm.m_shell_keys.begin(),
                           detail::ShellKeyRecord{shell_window, virtual_key, served});
    return true;
}

// An older registration of the same key by another window stays in the list and can take effect
// again.
void unregister_shell_key(WindowId shell_window, uint32_t virtual_key) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    std::erase_if(wm.m_shell_keys, [&](const detail::ShellKeyRecord& r) {
        return r.window == shell_window && r.virtual_key == virtual_key;
    });
}

void reset_hardware_buttons(bool has_entry_point, const std::set<uint32_t>& buttons) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    wm.m_unregister_func1 = has_entry_point;
    // m_buttons stays as the list of what the device has, while m_shell_buttons shrinks and grows
    // as bindings are freed and returned. Shell key registrations are left alone.
    wm.m_buttons = buttons;
    wm.m_shell_buttons = buttons;
    wm.m_hot_keys.clear();
    wm.m_shell_button_presses = 0;
}

bool shell_holds_button(uint32_t virtual_key) {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_shell_buttons.count(virtual_key) != 0;
}

uint64_t shell_button_presses() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_shell_button_presses;
}

namespace detail {

// Takes no lock itself, so the caller must hold m_mutex. Shell keys go only where this window
// receives them; entries that merely serve it stay, and route_shell_key skips them once the window
// cannot be found.
void WindowManager::drop_hot_keys_of(WindowId window) {
    std::erase_if(m_shell_keys, [&](const ShellKeyRecord& r) { return r.window == window; });
    for (auto it = m_hot_keys.begin(); it != m_hot_keys.end();) {
        if (it->second.window == window) {
            if (m_buttons.count(it->first) != 0) {
                m_shell_buttons.insert(it->first);
            }
            it = m_hot_keys.erase(it);
        } else {
            ++it;
        }
    }
}

// True means the button is used up and must not go on as a key message. A release is used up too,
// but posts and counts nothing.
bool route_hardware_button(WindowManager& wm, bool down, uint32_t virtual_key, Lock& lock) {
    const auto it = wm.m_hot_keys.find(virtual_key);
    if (it != wm.m_hot_keys.end()) {
        if (down) {
            Message m;
            m.message = WM_HOTKEY;
            m.wparam = static_cast<WParam>(it->second.id);
            // The low word holds the modifier and the high word the key, so button 0xC1 gives
            // 0x00C10008.
            m.lparam = make_lparam(static_cast<int>(MOD_WIN), static_cast<int>(virtual_key));
            wm.post(it->second.window, m, lock);
        }
        return true;
    }
    if (wm.m_shell_buttons.count(virtual_key) != 0) {
        if (down) {
            ++wm.m_shell_button_presses;
        }
        return true;
    }
    return false;
}

// The first entry that fits decides, and as new entries are put in front, the latest registration
// wins. False leaves the key to ordinary routing, also when the post fails.
bool route_shell_key(WindowManager& wm, bool down, uint32_t virtual_key, Lock& lock) {
    if (wm.m_capture || !wm.m_active) {
        return false;
    }
    for (const ShellKeyRecord& r : wm.m_shell_keys) {
        // The served window is looked up at each key because it may have gone since registration.
        // It must also belong to the active top-level window and be enabled along its chain, or an
        // older entry gets its turn.
        if (r.virtual_key != virtual_key || wm.find(r.served) == nullptr ||
            wm.top_level_of(r.served) != wm.m_active || !wm.enabled_chain(r.served)) {
            continue;
        }
        Message m;
        m.message = WM_HOTKEY;
        m.wparam = static_cast<WParam>(virtual_key);
        // For VK_ESCAPE (0x1B) a press gives 0x001B0000 and a release 0x001B1000, so the receiver
        // tells them apart by the low word.
        m.lparam = make_lparam(down ? 0 : static_cast<int>(MOD_KEYUP), static_cast<int>(virtual_key));
        return wm.post(r.window, m, lock);
    }
    return false;
}

}  // namespace detail

}  // namespace device
