#include "skinner/forms/hardware_keys.h"

#include <algorithm>

#include "device/window/hot_keys.h"
#include "device/window/messages.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "skinner/forms/form.h"

namespace skinner {

namespace {

constexpr const wchar_t* kKeysPath = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shell\\Keys";

int hex_digit(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return 0;
}

void log_text(const std::wstring& text) {
    os::log().write(text.data(), text.data() + text.size());
}

}  // namespace

int hardware_key_virtual_key(const std::wstring& sub_key_name) {
    const size_t n = sub_key_name.size();
    if (n < 2) {
        return 0;
    }
    return 16 * hex_digit(sub_key_name[n - 2]) + hex_digit(sub_key_name[n - 1]);
}

HardwareKeysImpl::HardwareKeysImpl(Form* form) : m_form(form) {
    if (form != nullptr) {
        subclass(form->get_window());
    }
    m_has_unregister_func1 = device::has_unregister_func1();
    if (m_has_unregister_func1) {
        load_keys();
    }
}

HardwareKeysImpl::~HardwareKeysImpl() {
    // The buttons go back to the shell now, not only when the window goes: a settings page that only
    // lists the keys, or a form that outlives this object, must not leave them dead.
    for (const HardwareKey& key : m_keys) {
        release_key(key);
    }
}

void HardwareKeysImpl::load_keys() {
    for (const std::wstring& name : os::registry_list_subkeys(kKeysPath)) {
        const std::wstring path = std::wstring(kKeysPath) + L"\\" + name;
        HardwareKey key;
        os::registry_get_string(path, L"Name", key.display_name);
        // The "Icon" value names the file whose small icon shows the key; the drawing layer has no
        // icons, so the lookup is not made and the key has none.
        key.virtual_key = hardware_key_virtual_key(name);
        m_keys.push_back(std::move(key));
    }
    std::stable_sort(m_keys.begin(), m_keys.end(), [](const HardwareKey& a, const HardwareKey& b) {
        return a.virtual_key < b.virtual_key;
    });
}

void HardwareKeysImpl::set_command(int index, const std::wstring& command) {
    if (index < 0 || index >= static_cast<int>(m_keys.size())) {
        return;
    }
    m_keys[static_cast<size_t>(index)].command = command;
    capture();
}

void HardwareKeysImpl::capture() {
    if (!m_has_unregister_func1) {
        return;
    }
    for (const HardwareKey& key : m_keys) {
        if (key.command.empty()) {
            release_key(key);
            continue;
        }
        // Only a key that gets a command is taken from the shell.
        device::unregister_func1(device::MOD_WIN, static_cast<uint32_t>(key.virtual_key));
        if (device::register_hot_key(get_window(), key.virtual_key, device::MOD_WIN,
                                     static_cast<uint32_t>(key.virtual_key))) {
            if (std::find(m_captured.begin(), m_captured.end(), key.virtual_key) == m_captured.end()) {
                m_captured.push_back(key.virtual_key);
            }
        }
    }
}

void HardwareKeysImpl::release() {
    if (!m_has_unregister_func1) {
        return;
    }
    for (const HardwareKey& key : m_keys) {
        release_key(key);
    }
}

void HardwareKeysImpl::release_key(const HardwareKey& key) {
    // Unregistering gives the button back to the shell; a key never captured here is left alone, so
    // the shell keeps its binding and another window keeps its own.
    const auto it = std::find(m_captured.begin(), m_captured.end(), key.virtual_key);
    if (it == m_captured.end()) {
        return;
    }
    device::unregister_hot_key(get_window(), key.virtual_key);
    m_captured.erase(it);
}

device::LResult HardwareKeysImpl::handle_message(uint32_t message, device::WParam wparam,
                                                 device::LParam lparam, bool* /*call_default*/) {
    if (message == device::WM_HOTKEY && m_form != nullptr) {
        const int vk = static_cast<int>((static_cast<uint64_t>(lparam) >> 16) & 0xFFFF);
        log_text(L"WM_HOTKEY " + std::to_wstring(vk) + L"\n");
        const auto it = std::find_if(m_keys.begin(), m_keys.end(),
                                     [vk](const HardwareKey& k) { return k.virtual_key == vk; });
        if (it != m_keys.end()) {
            const std::wstring command = it->command;  // the handler may change the commands
            m_form->on_command(command);
        }
    } else if (message == device::WM_ACTIVATE) {
        if ((wparam & 0xFFFF) != 0) {
            capture();
        } else if (m_unmap_when_inactive) {
            release();
        }
    }
    return 0;
}

HardwareKeys::HardwareKeys(Form* form) : m_impl(std::make_unique<HardwareKeysImpl>(form)) {}

HardwareKeys::~HardwareKeys() = default;

const std::vector<HardwareKey>& HardwareKeys::get_keys() const {
    return m_impl->get_keys();
}

void HardwareKeys::set_command(int index, const std::wstring& command) {
    m_impl->set_command(index, command);
}

void HardwareKeys::set_unmap_when_inactive(bool unmap) {
    m_impl->set_unmap_when_inactive(unmap);
}

int HardwareKeys::count_keys() {
    return static_cast<int>(os::registry_list_subkeys(kKeysPath).size());
}

}  // namespace skinner
