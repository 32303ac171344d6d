/*
 * Turns the text of a registry store into a `KeyMap` and back. On reading, `parse_store` decodes
 * one line at a time: a key line goes through `matching_root`, `key_path` and `ensure_key` to
 * become the current key, and the value lines after it go through `read_quoted` and `parse_value`
 * into that key. On writing, `format_store` walks the map in order and escapes names and texts
 * with `write_quoted`, the inverse of `read_quoted`. Key paths are written without escapes, so
 * callers must first pass sub-keys through `is_storable_sub_key`.
 */
#include "device/system/registry_file_format.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "device/base/text_encoding.h"
#include "device/base/wide_char.h"

namespace device::registry_detail {
namespace {

// The order must match the enumerators of `RegistryRoot`: `root_name` indexes this array with the
// enum's value, and `parse_store` turns a position here back into the enum.
constexpr const wchar_t* kRootNames[] = {L"HKEY_CLASSES_ROOT", L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
                                         L"HKEY_CURRENT_USER"};
// Written but never checked on reading: the parser skips it like any other line that comes before
// the first key.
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

// A code unit that UTF-8 cannot carry: the halves of UTF-16 pairs, among them the U+DC80..U+DCFF that
// keep the undecodable bytes of a file name. Written raw they would make the line invalid UTF-8.
bool is_surrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

int hex_digit(wchar_t c) {
    const wchar_t l = lower_char(c);
    return (l >= L'0' && l <= L'9') ? l - L'0' : (l >= L'a' && l <= L'f') ? l - L'a' + 10 : -1;
}

// The four hex digits of a "\uXXXX" escape at text[i], or -1.
int escaped_unit_at(std::wstring_view text, std::size_t i) {
    // Fewer than four characters left is no escape; the check also keeps the loop below inside the
    // text.
    if (i + 4 > text.size()) {
        return -1;
    }
    int unit = 0;
    for (std::size_t k = i; k < i + 4; ++k) {
        const int d = hex_digit(text[k]);
        if (d < 0) {
            return -1;
        }
        // For "DC80" the unit grows 13, 220, 3528, 56448, which is 0xDC80.
        unit = unit * 16 + d;
    }
    return unit;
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
        // A backslash that is the very last character is kept as text, and the loop then ends
        // without a closing quote, so the read fails.
        if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t e = text[++i];
            // Here `i` stands on the "u", so the digits start at `i + 1`; adding 4 stops on the
            // last digit and the loop's own step moves past it. Without four hex digits the escape
            // yields just "u" and the characters after it are read as ordinary text.
            if (const int unit = e == L'u' ? escaped_unit_at(text, i + 1) : -1; unit >= 0) {
                out += static_cast<wchar_t>(unit);
                i += 4;
            } else {
                out += e == L'n' ? L'\n' : (e == L'r' ? L'\r' : e);
            }
        } else {
            out += c;
        }
    }
    return false;
}

// Appends text as UTF-8; a store is mostly ASCII, which goes over byte by byte.
void append_utf8(std::string& out, std::wstring_view text) {
    std::size_t plain = 0;
    // The cast to an unsigned type keeps a negative `wchar_t` from passing as ASCII.
    while (plain < text.size() && static_cast<char32_t>(text[plain]) < 0x80) {
        ++plain;
    }
    const std::size_t at = out.size();
    out.resize(at + plain);
    std::transform(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(plain),
                   out.begin() + static_cast<std::ptrdiff_t>(at),
                   [](wchar_t c) { return static_cast<char>(c); });
    if (plain < text.size()) {
        out += encode_ansi(text.substr(plain));
    }
}

void write_quoted(std::string& out, std::wstring_view text) {
    out += '"';
    std::size_t run = 0;  // start of the characters that need no escape
    // The loop runs one step past the end so that the last run is flushed by the same code as the
    // others. For a"b, step 1 writes a and the escaped quote and sets `run` to 2; step 3 writes b
    // and stops.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const wchar_t c = i < text.size() ? text[i] : L'\0';
        const bool escaped = c == L'\\' || c == L'"' || c == L'\n' || c == L'\r' || is_surrogate(c);
        if (!escaped && i < text.size()) {
            continue;
        }
        append_utf8(out, text.substr(run, i - run));
        run = i + 1;
        if (i == text.size()) {
            break;
        }
        if (is_surrogate(c)) {
            // Six characters and the terminator fit, because a surrogate always has exactly four
            // hex digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += '\\';
            out += c == L'\n' ? 'n' : c == L'\r' ? 'r' : static_cast<char>(c);
        }
    }
    out += '"';
}

bool parse_value(std::wstring_view data, RegistryValue& value) {
    data = trim(data);
    if (!data.empty() && data.front() == L'"') {
        std::size_t i = 0;
        std::wstring text;
        // Only blanks may follow the closing quote. `value` is assigned only on success, so a
        // rejected line leaves it as it was.
        if (!read_quoted(data, i, text) || !trim(data.substr(i)).empty()) {
            return false;
        }
        value = RegistryValue::string(std::move(text));
        return true;
    }
    constexpr std::wstring_view kDword = L"dword:";
    if (data.size() > kDword.size() && equal_ignoring_case(data.substr(0, kDword.size()), kDword)) {
        const std::wstring_view digits = trim(data.substr(kDword.size()));
        // Eight hex digits are exactly 32 bits, so the sum below cannot overflow. Fewer are
        // accepted: "1f" gives 1 * 16 + 15 = 31.
        if (digits.empty() || digits.size() > 8) {
            return false;
        }
        uint32_t number = 0;
        for (wchar_t c : digits) {
            const int d = hex_digit(c);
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
        // The name must end the path or be followed by a backslash, otherwise "HKEY_USERS2" would
        // count as "HKEY_USERS".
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
    // `start` may equal the size, which gives one last empty part that is dropped; `end + 1` then
    // ends the loop. So "\Software\\WEXA" adds "\Software\WEXA", and an empty sub-key leaves the
    // root's name alone.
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

bool is_storable_sub_key(std::wstring_view sub_key) {
    std::size_t start = 0;
    while (start <= sub_key.size()) {
        std::size_t end = sub_key.find(L'\\', start);
        if (end == std::wstring_view::npos) {
            end = sub_key.size();
        }
        const std::wstring_view part = sub_key.substr(start, end - start);
        if (!part.empty() && (is_space_char(part.front()) || is_space_char(part.back()))) {
            return false;
        }
        for (wchar_t c : part) {
            if (c == L'\n' || c == L'\r' || is_surrogate(c) || static_cast<char32_t>(c) > 0x10FFFF) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

Key& ensure_key(KeyMap& keys, const std::wstring& path) {
    // Visits each parent from the root down: for "HKEY_USERS\A\B" it ensures "HKEY_USERS", then
    // "HKEY_USERS\A". An empty `path` marks an entry the lookup has just made; an existing key
    // keeps the spelling it was created with.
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
    // Stays valid while more keys are added, since inserting into a `std::map` does not move its
    // elements.
    Key* current = nullptr;
    std::size_t start = 0;
    while (start < utf8.size()) {
        // A CR LF pair yields an extra empty line, which is skipped below.
        std::size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = utf8.size();
        }
        // Each line on its own: a line someone saved in another code page is read as Windows-1252
        // without turning the UTF-8 of every other line into mojibake.
        const std::wstring text = decode_ansi(utf8.substr(start, end - start));
        const std::wstring_view line = trim(text);
        start = end + 1;
        if (line.empty() || line.front() == L';') {
            continue;
        }
        if (line.front() == L'[') {
            // Cleared before the checks, so the values under a key line that is rejected are
            // skipped too and do not land in the key before it.
            current = nullptr;
            // Also rejects a lone "[", so the line has at least two characters when `size() - 2`
            // is taken.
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
            // `matching_root` returns an element of `kRootNames`, so comparing pointers is enough
            // to find the index. The path is then rebuilt with the root's standard spelling,
            // whatever case the line used.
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
        // The default value is the one with an empty name, so `name` stays empty here and
        // `format_store` writes such an entry as "@" again.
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
        // When a name occurs twice in a key, in whatever case, the later line replaces both the
        // value and the spelling. A key that has several sections gathers the values of all of
        // them.
        current->values[lower_text(name)] = {name, std::move(value)};
    }
    return keys;
}

std::string format_store(const KeyMap& keys) {
    std::string out(kHeader);
    out += '\n';
    out.reserve(keys.size() * 80);
    // The map is ordered by lowered path, so a parent comes before its sub-keys. A key without
    // values still gets its line and so survives a save.
    for (const auto& [lowered, key] : keys) {
        out += "\n[";
        append_utf8(out, key.path);
        out += "]\n";
        for (const auto& [lowered_name, entry] : key.values) {
            const auto& [name, value] = entry;
            if (name.empty()) {
                out += '@';
            } else {
                write_quoted(out, name);
            }
            out += '=';
            if (value.type == RegistryType::Dword) {
                char digits[16];
                // Padded to eight digits, so 31 becomes "dword:0000001f": 14 characters and the
                // terminator, within the buffer's 16.
                std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.number));
                out += digits;
            } else {
                write_quoted(out, value.text);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace device::registry_detail
