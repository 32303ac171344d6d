#pragma once
// Private to the registry store: the keys in memory and their text form (see registry_store.h).
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "device/system/registry_store.h"

namespace device::registry_detail {

struct Key {
    std::wstring path;  // as created: "HKEY_CURRENT_USER\Software\WEXA"
    // lowered name -> (name as written, value)
    std::map<std::wstring, std::pair<std::wstring, RegistryValue>> values;
};

// lowered path -> key. The map order puts every key's sub-keys right after it.
using KeyMap = std::map<std::wstring, Key>;

const wchar_t* root_name(RegistryRoot root);
// The canonical path of a root and a sub-key: empty parts dropped, separators single.
std::wstring key_path(RegistryRoot root, std::wstring_view sub_key);
// False when a key name of the sub-key path could not be written to the file and read back as it is:
// a line break (it would end the key's line, and what follows could name a key under another root), a
// lone UTF-16 half or a value beyond Unicode (no UTF-8 for them), or white space at either end of a
// name (the reader trims it).
bool is_storable_sub_key(std::wstring_view sub_key);
// Adds the key and every parent that is missing.
Key& ensure_key(KeyMap& keys, const std::wstring& path);

// Reads the text form; keys outside the four roots and lines that cannot be read are skipped.
KeyMap parse_store(std::string_view utf8);
std::string format_store(const KeyMap& keys);

}  // namespace device::registry_detail
