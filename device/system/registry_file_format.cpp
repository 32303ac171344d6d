#include "device/system/registry_file_format.h"

#include <cstdio>
#include <sstream>

#include "device/base/text_encoding.h"
#include "device/base/wide_char.h"

namespace device::registry_detail {
namespace {

constexpr const wchar_t* kRootNames[] = {L"HKEY_CLASSES_ROOT", L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
                                         L"HKEY_CURRENT_USER"};
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

std::wstring_view trim(std::wstring_view text) {
    while (!text.empty() && is_space_char(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space_char(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Reads a quoted text at text[i] == '"'; i ends after the closing quote. False when it never closes.
bool read_quoted(std::wstring_view text, std::size_t& i, std::wstring& out) {
    out.clear();
    for (++i; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'"') {
            ++i;
            return true;
        }
        if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t e = text[++i];
            out += e == L'n' ? L'\n' : (e == L'r' ? L'\r' : e);
        } else {
            out += c;
        }
    }
    return false;
}

void write_quoted(std::wstring& out, std::wstring_view text) {
    out += L'"';
    for (wchar_t c : text) {
        switch (c) {
            case L'\\':
                out += L"\\\\";
                break;
            case L'"':
                out += L"\\\"";
                break;
            case L'\n':
                out += L"\\n";
                break;
            case L'\r':
                out += L"\\r";
                break;
            default:
                out += c;
        }
    }
    out += L'"';
}

bool parse_value(std::wstring_view data, RegistryValue& value) {
    data = trim(data);
    if (!data.empty() && data.front() == L'"') {
        std::size_t i = 0;
        std::wstring text;
        if (!read_quoted(data, i, text) || !trim(data.substr(i)).empty()) {
            return false;
        }
        value = RegistryValue::string(std::move(text));
        return true;
    }
    constexpr std::wstring_view kDword = L"dword:";
    if (data.size() > kDword.size() && equal_ignoring_case(data.substr(0, kDword.size()), kDword)) {
        const std::wstring_view digits = trim(data.substr(kDword.size()));
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        uint32_t number = 0;
        for (wchar_t c : digits) {
            const wchar_t l = lower_char(c);
            const int d = (l >= L'0' && l <= L'9') ? l - L'0' : (l >= L'a' && l <= L'f') ? l - L'a' + 10 : -1;
            if (d < 0) {
                return false;
            }
            number = number * 16 + static_cast<uint32_t>(d);
        }
        value = RegistryValue::dword(number);
        return true;
    }
    return false;
}

// The root of a key line's path, or nullptr when it names none of the four.
const wchar_t* matching_root(std::wstring_view path) {
    for (const wchar_t* root : kRootNames) {
        const std::wstring_view r(root);
        if (path.size() >= r.size() && equal_ignoring_case(path.substr(0, r.size()), r) &&
            (path.size() == r.size() || path[r.size()] == L'\\')) {
            return root;
        }
    }
    return nullptr;
}

}  // namespace

const wchar_t* root_name(RegistryRoot root) {
    return kRootNames[static_cast<int>(root)];
}

std::wstring key_path(RegistryRoot root, std::wstring_view sub_key) {
    std::wstring path = root_name(root);
    std::size_t start = 0;
    while (start <= sub_key.size()) {
        std::size_t end = sub_key.find(L'\\', start);
        if (end == std::wstring_view::npos) {
            end = sub_key.size();
        }
        if (end > start) {
            path += L'\\';
            path.append(sub_key.substr(start, end - start));
        }
        start = end + 1;
    }
    return path;
}

Key& ensure_key(KeyMap& keys, const std::wstring& path) {
    for (std::size_t slash = path.find(L'\\'); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1)) {
        const std::wstring parent = path.substr(0, slash);
        Key& key = keys[lower_text(parent)];
        if (key.path.empty()) {
            key.path = parent;
        }
    }
    Key& key = keys[lower_text(path)];
    if (key.path.empty()) {
        key.path = path;
    }
    return key;
}

KeyMap parse_store(std::string_view utf8) {
    KeyMap keys;
    const std::wstring text = decode_ansi(utf8);
    Key* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        const std::wstring_view line = trim(std::wstring_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == L';') {
            continue;
        }
        if (line.front() == L'[') {
            current = nullptr;
            if (line.back() != L']') {
                continue;
            }
            // Blanks at the end belong to the last key's name (the store writes them so): trimming
            // them would read the values of "Keys " into another key "Keys".
            std::wstring_view path = line.substr(1, line.size() - 2);
            while (!path.empty() && is_space_char(path.front())) {
                path.remove_prefix(1);
            }
            const wchar_t* root = matching_root(path);
            if (!root) {
                continue;
            }
            const std::wstring_view rest = path.substr(std::wstring_view(root).size());
            const int index = static_cast<int>(root == kRootNames[0]   ? 0
                                               : root == kRootNames[1] ? 1
                                               : root == kRootNames[2] ? 2
                                                                       : 3);
            current = &ensure_key(keys, key_path(static_cast<RegistryRoot>(index), rest));
            continue;
        }
        if (!current) {
            continue;
        }
        std::wstring name;
        std::size_t i = 0;
        if (line.front() == L'@') {
            i = 1;
        } else if (line.front() != L'"' || !read_quoted(line, i, name)) {
            continue;
        }
        const std::wstring_view after = trim(line.substr(i));
        RegistryValue value;
        if (after.empty() || after.front() != L'=' || !parse_value(after.substr(1), value)) {
            continue;
        }
        current->values[lower_text(name)] = {name, std::move(value)};
    }
    return keys;
}

std::string format_store(const KeyMap& keys) {
    std::wstring out;
    for (const auto& [lowered, key] : keys) {
        out += L"\n[";
        out += key.path;
        out += L"]\n";
        for (const auto& [lowered_name, entry] : key.values) {
            const auto& [name, value] = entry;
            if (name.empty()) {
                out += L'@';
            } else {
                write_quoted(out, name);
            }
            out += L'=';
            if (value.type == RegistryType::Dword) {
                wchar_t digits[16];
                std::swprintf(digits, 16, L"dword:%08x", static_cast<unsigned>(value.number));
                out += digits;
            } else {
                write_quoted(out, value.text);
            }
            out += L'\n';
        }
    }
    return std::string(kHeader) + "\n" + encode_ansi(out);
}

}  // namespace device::registry_detail
