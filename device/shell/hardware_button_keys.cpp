#include "device/shell/hardware_button_keys.h"

#include <string>
#include <vector>

#include "device/system/registry_store.h"

namespace device {

namespace {

constexpr const wchar_t* kKeys = L"SOFTWARE\\Microsoft\\Shell\\Keys";

struct DefaultButton {
    const wchar_t* sub_key;
    const wchar_t* name;
    const wchar_t* icon;
};

constexpr DefaultButton kDefaults[] = {
    {L"40C1", L"Button 1", L"\\Windows\\calendar.exe,-101"},
    {L"40C2", L"Button 2", L"\\Windows\\contacts.exe,-101"},
    {L"40C3", L"Button 3", L"\\Windows\\tmail.exe,-101"},
    {L"40C4", L"Button 4", L"\\Windows\\tasks.exe,-101"},
    {L"40C5", L"Record", L"\\Windows\\recorder.exe,-101"},
};

}  // namespace

bool write_default_hardware_button_keys() {
    if (registry_open_key(RegistryRoot::LocalMachine, kKeys, false)) {
        return true;
    }
    // One save for all of them: each save waits until the disk has it, which on a busy disk can take
    // long, and a first start made one for every value.
    std::vector<RegistryEntry> entries;
    for (const DefaultButton& b : kDefaults) {
        const std::wstring path = std::wstring(kKeys) + L"\\" + b.sub_key;
        entries.push_back({path, L"Name", RegistryValue::string(b.name)});
        entries.push_back({path, L"Icon", RegistryValue::string(b.icon)});
    }
    return registry_set_values(RegistryRoot::LocalMachine, entries);
}

}  // namespace device
