/*
 * Reads and writes registry values whose key is given as one text path. `split` turns that path
 * into a root and a sub-key, and the public functions pass both to the device layer's store.
 * Logging and this code depend on each other: `log` calls `registry_get_dword` at every use, while
 * `registry_set_string` writes to the log.
 */
#include "foundation/registry.h"

#include <optional>

#include "device/system/registry_store.h"
#include "foundation/log.h"

namespace os {
namespace {

using device::RegistryRoot;

struct KeyPath {
    RegistryRoot root;
    std::wstring sub_key;
};

std::optional<KeyPath> split(const std::wstring& path) {
    static const struct {
        const wchar_t* name;
        RegistryRoot root;
    } roots[] = {
        {L"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
        {L"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
        {L"HKEY_USERS", RegistryRoot::Users},
        {L"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    };
    for (const auto& r : roots) {
        const std::wstring_view name(r.name);
        // A path shorter than the name simply compares unequal. After a match the path is at least
        // as long as the name, which keeps the index below in range.
        if (path.compare(0, name.size(), name) != 0) {
            continue;
        }
        if (path.size() == name.size()) {
            return KeyPath{r.root, {}};
        }
        if (path[name.size()] == L'\\') {
            // In "HKEY_CURRENT_USER\Software\WEXA" the root name is 17 characters long, the
            // backslash is at 17, and the sub-key "Software\WEXA" starts at 18.
            return KeyPath{r.root, path.substr(name.size() + 1)};
        }
        // No root name is the beginning of another, so the remaining ones need no test.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool registry_set_string(const std::wstring& path, const std::wstring& name, const std::wstring& text) {
    // The numbers trace progress: 0 alone means a bad path or a key that did not open, 0 1 2 a
    // failed write, 0 1 3 success.
    log() << L"xxxxx 0" << L"\n";
    const auto key = split(path);
    if (!key || !device::registry_open_key(key->root, key->sub_key, true)) {
        return false;
    }
    log() << L"xxxxx 1" << L"\n";
    const bool ok =
        device::registry_set_value(key->root, key->sub_key, name, device::RegistryValue::string(text));
    log() << (ok ? L"xxxxx 3" : L"xxxxx 2") << L"\n";
    return ok;
}

bool registry_get_string(const std::wstring& path, const std::wstring& name, std::wstring& out) {
    const auto key = split(path);
    if (!key || !device::registry_open_key(key->root, key->sub_key, true)) {
        return false;
    }
    const auto value = device::registry_get_value(key->root, key->sub_key, name);
    if (!value || value->type != device::RegistryType::String) {
        return false;
    }
    out = value->text;
    return true;
}

bool registry_set_dword(const std::wstring& path, const std::wstring& name, uint32_t value) {
    const auto key = split(path);
    return key &&
           device::registry_set_value(key->root, key->sub_key, name, device::RegistryValue::dword(value));
}

// This function and `split` must not log: `log` calls here before it returns its stream, so the
// calls would never end.
bool registry_get_dword(const std::wstring& path, const std::wstring& name, uint32_t& out) {
    const auto key = split(path);
    if (!key || !device::registry_open_key(key->root, key->sub_key, true)) {
        return false;
    }
    const auto value = device::registry_get_value(key->root, key->sub_key, name);
    if (value && value->type == device::RegistryType::Dword) {
        // Otherwise `out` keeps what the caller put in, which serves as the default; `log` starts
        // from 0, so a missing "Log" value means off.
        out = value->number;
    }
    return true;
}

std::vector<std::wstring> registry_list_subkeys(const std::wstring& path) {
    const auto key = split(path);
    if (!key) {
        return {};
    }
    auto names = device::registry_sub_keys(key->root, key->sub_key);
    return names ? std::move(*names) : std::vector<std::wstring>{};
}

}  // namespace os
