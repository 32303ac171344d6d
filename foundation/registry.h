#pragma once
// Registry values named by one text path that begins with the root key's name:
// "HKEY_CURRENT_USER\Software\WEXA", "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shell\Keys".
//
// The root names are HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_USER, spelled
// exactly so and followed by "\" and the sub-key (or by nothing: the root itself). Any other beginning
// has no root, and every operation on it fails. Reading a value creates its key when it is missing;
// listing does not. Nothing here throws. The store behind it is device/system/registry_store.h.
// Any thread may call these (the log reads "Log" from whatever thread writes to it).
#include <cstdint>
#include <string>
#include <vector>

namespace os {

// Writes a REG_SZ value, creating the key when needed.
bool registry_set_string(const std::wstring& path, const std::wstring& name, const std::wstring& text);
// True with `out` set when the value is a REG_SZ; false (out untouched) for other types or a missing
// value.
bool registry_get_string(const std::wstring& path, const std::wstring& name, std::wstring& out);
bool registry_set_dword(const std::wstring& path, const std::wstring& name, uint32_t value);
// True whenever the key exists or could be made, also when the value is missing; `out` is set only when
// the value is a REG_DWORD.
bool registry_get_dword(const std::wstring& path, const std::wstring& name, uint32_t& out);
// Names of the direct sub-keys in name order; empty when the key is missing.
std::vector<std::wstring> registry_list_subkeys(const std::wstring& path);

}  // namespace os
