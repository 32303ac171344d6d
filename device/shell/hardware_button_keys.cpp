#include "device/shell/hardware_button_keys.h"

#include <string>
#include <vector>

#include "device/system/registry_store.h"

namespace device {

namespace {

constexpr const wchar_t* kKeys = L"SOFTWARE\\Microsoft\\Shell\\Keys";

constexpr DefaultHardwareButton kDefaults[] = {
    {0xC1, L"Button 1", L"\\Windows\\calendar.exe,-101"},
    {0xC2, L"Button 2", L"\\Windows\\contacts.exe,-101"},
    {0xC3, L"Button 3", L"\\Windows\\tmail.exe,-101"},
    {0xC4, L"Button 4", L"\\Windows\\tasks.exe,-101"},
    {0xC5, L"Record", L"\\Windows\\recorder.exe,-101"},
};

// "40" and the virtual key in two upper-case hex digits.
std::wstring sub_key_of(int virtual_key) {
    const wchar_t* const digits = L"0123456789ABCDEF";
    return std::wstring(L"40") + digits[(virtual_key >> 4) & 0xF] + digits[virtual_key & 0xF];
}

}  // namespace

std::span<const DefaultHardwareButton> default_hardware_buttons() {
    return kDefaults;
}

bool write_default_hardware_button_keys() {
    if (registry_open_key(RegistryRoot::LocalMachine, kKeys, false)) {
        return true;
    }
    // One save for all of them: each save waits until the disk has it, which on a busy disk can take
    // long, and a first start made one for every value.
    std::vector<RegistryEntry> entries;
    for (const DefaultHardwareButton& b : kDefaults) {
        const std::wstring path = std::wstring(kKeys) + L"\\" + sub_key_of(b.virtual_key);
        entries.push_back({path, L"Name", RegistryValue::string(b.name)});
        entries.push_back({path, L"Icon", RegistryValue::string(b.icon)});
    }
    return registry_set_values(RegistryRoot::LocalMachine, entries);
}

}  // namespace device
