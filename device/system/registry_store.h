#pragma once
// The registry: a per-user store of keys and values, kept as a text file that people may edit.
//
// Location: $TAMBERLIVOXEN_REGISTRY when set (tests use it), else <XDG config>/Tamberlivoxen/registry.reg.
// The file is UTF-8 in the export layout of the handheld's registry tools:
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\WEXA]
//     "Log"=dword:00000001
//     "Skin"="%app_path%/skins/Default/Default.skin"
//     @="the key's default value"
//
// Strings escape "\" and the quote with a backslash, line ends as \n and \r, and the UTF-16 halves that
// UTF-8 cannot hold (among them the U+DC80..U+DCFF that keep the undecodable bytes of a file name) as
// \uXXXX, so the file stays valid UTF-8 and every text reads back exactly. Each line is decoded on its
// own: UTF-8 when it is valid, else Windows-1252 (a line saved by hand in another code page spoils no
// other). Lines starting with ";" are comments; lines that cannot be read are skipped (and dropped at
// the next write).
//
// Key and value names compare without regard to case and keep the case they were created with. All
// four roots live in the one store and may all be written. Sub-keys list in name order, without regard
// to case. Key names with line breaks, lone UTF-16 halves or white space at either end cannot be
// written into a key line and read back, so every call refuses them (last error: invalid parameter).
//
// Every read first looks whether the file changed on the disk (its inode, size or times) and reads it
// again when it did, so a value edited by hand while the program runs counts at the next read: the
// "Log" switch works so. Every change takes an exclusive lock (flock on "<file>.lock"), reads the file
// again when it changed (the lock file also counts the saved changes, so no other writer's save goes
// unseen), applies the change and saves the whole store atomically (atomic_file.h), so a crash never
// leaves half a store and two processes never lose each other's changes. A change that cannot take the
// lock (a lock file of another user, say) fails. Failures set the thread's last error. Safe from any
// thread. The store never logs (the log itself reads it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

enum class RegistryRoot { ClassesRoot, LocalMachine, Users, CurrentUser };

// The handheld's type numbers.
enum class RegistryType : uint32_t { String = 1, Dword = 4 };

struct RegistryValue {
    RegistryType type = RegistryType::String;
    std::wstring text;    // String
    uint32_t number = 0;  // Dword

    static RegistryValue string(std::wstring text) { return {RegistryType::String, std::move(text), 0}; }
    static RegistryValue dword(uint32_t number) { return {RegistryType::Dword, {}, number}; }
    bool operator==(const RegistryValue&) const = default;
};

// Sub-key paths separate their keys with "\"; empty parts are ignored, so "" names the root itself.
// True when the key exists afterwards (created, with its parents, when `create` is set); false for a
// sub-key that cannot be stored as named (see above).
bool registry_open_key(RegistryRoot root, std::wstring_view sub_key, bool create);
// The value, or nothing when the key or the value is missing. Never creates anything.
std::optional<RegistryValue> registry_get_value(RegistryRoot root, std::wstring_view sub_key,
                                                std::wstring_view name);
// Creates the key when needed. False when the store file cannot be written or locked.
bool registry_set_value(RegistryRoot root, std::wstring_view sub_key, std::wstring_view name,
                        const RegistryValue& value);
// Several values (of one key or of several) in one change: one lock and one save, where a value set at a
// time is a save of its own, each waiting until the disk has it. All or none: false, changing nothing,
// when a sub-key cannot be stored as named or the store cannot be written or locked.
struct RegistryEntry {
    std::wstring sub_key;
    std::wstring name;
    RegistryValue value;
};
bool registry_set_values(RegistryRoot root, const std::vector<RegistryEntry>& entries);
// Names of the direct sub-keys, or nothing when the key is missing.
std::optional<std::vector<std::wstring>> registry_sub_keys(RegistryRoot root, std::wstring_view sub_key);

// The store file in use (empty when neither the variable nor a config folder is known: the store then
// lives in memory only).
std::string registry_store_path();

// How many times this process has read and parsed the store file: tests look at it to see that a
// change reads the file only when someone else changed it.
uint64_t registry_store_loads();

}  // namespace device
