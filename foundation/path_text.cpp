/*
 * Splits, joins and compares paths purely as text. The splitting functions rest on two searches,
 * for the last separator and for the extension's dot, and the comparing ones on `normalized_path`,
 * which expands a macro before it trims the end.
 */
#include "foundation/path_text.h"

#include "device/base/wide_char.h"
#include "foundation/path_macros.h"

namespace {

bool is_separator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

std::size_t last_separator(const std::wstring& path) {
    return path.find_last_of(L"/\\");
}

}  // namespace

// Takes off one separator at most: "/a//" becomes "/a/", and "/" becomes the empty text.
std::wstring without_trailing_slash(const std::wstring& path) {
    if (!path.empty() && is_separator(path.back())) {
        return path.substr(0, path.size() - 1);
    }
    return path;
}

std::wstring folder_of(const std::wstring& path) {
    const auto slash = last_separator(path);
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring file_name_of(const std::wstring& path) {
    const auto slash = last_separator(path);
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

int extension_dot_index(const std::wstring& path) {
    const auto dot = path.rfind(L'.');
    if (dot == std::wstring::npos) {
        return -1;
    }
    const auto slash = last_separator(path);
    // A dot before the last separator belongs to a folder name: in "/a.b/c" the dot is at 2 and
    // the separator at 4, so the answer is -1. A leading dot does count: ".profile" gives 0.
    return (slash == std::wstring::npos || dot > slash) ? static_cast<int>(dot) : -1;
}

std::wstring extension_of(const std::wstring& path) {
    const int dot = extension_dot_index(path);
    // A path ending in a dot gives the empty text too, just like one without an extension.
    return dot < 0 ? std::wstring() : path.substr(static_cast<size_t>(dot) + 1);
}

std::wstring without_extension(const std::wstring& path) {
    const int dot = extension_dot_index(path);
    return dot < 0 ? path : path.substr(0, static_cast<size_t>(dot));
}

std::wstring parent_folder_of(const std::wstring& path) {
    // Trimming first makes "/a/b/" give "/a/"; otherwise the folder itself would come back.
    return folder_of(without_trailing_slash(path));
}

std::wstring base_name_of(const std::wstring& path) {
    return without_extension(file_name_of(path));
}

std::wstring change_extension(const std::wstring& path, const std::wstring& extension) {
    // `extension` comes without its dot: "song.mp3" with "lrc" gives "song.lrc".
    return without_extension(path) + L"." + extension;
}

std::wstring join_path(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) {
        return name;
    }
    // The root works as well: "/" is trimmed to nothing, and "/" + name is put after it.
    return without_trailing_slash(folder) + L"/" + name;
}

std::wstring normalized_path(const std::wstring& path) {
    return without_trailing_slash(expand_path_macros(path));
}

bool same_path(const std::wstring& a, const std::wstring& b) {
    return normalized_path(a) == normalized_path(b);
}

bool path_starts_with(const std::wstring& prefix, const std::wstring& path) {
    const std::wstring p = normalized_path(prefix);
    const std::wstring whole = normalized_path(path);
    if (whole.size() < p.size() || whole.compare(0, p.size(), p) != 0) {
        return false;
    }
    // "/" normalises to "", and then every absolute path lies inside it.
    return whole.size() == p.size() || is_separator(whole[p.size()]);
}

namespace os {

std::wstring to_lower(const std::wstring& text) {
    return device::lower_text(text);
}

}  // namespace os
