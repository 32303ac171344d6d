/*
 * Tells URLs, absolute paths and relative paths apart by their first characters alone, without
 * touching the disk. Slashes are turned when a path is read from a list, while joining to the
 * list's folder waits until the file is needed.
 */
#include "document/playlist/playlist_paths.h"

#include <algorithm>

#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace playlist {

namespace {

bool is_scheme_char(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'+' ||
           c == L'-' || c == L'.';
}

bool is_drive_path(const std::wstring& path) {
    return path.size() >= 2 && path[1] == L':' &&
           ((path[0] >= L'a' && path[0] <= L'z') || (path[0] >= L'A' && path[0] <= L'Z'));
}

}  // namespace

bool is_url(const std::wstring& path) {
    const std::size_t colon = path.find(L"://");
    if (colon == std::wstring::npos || colon < 2) {
        return false;
    }
    return std::all_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(colon), is_scheme_char);
}

std::wstring path_from_list(const std::wstring& text) {
    if (is_url(text)) {
        return text;
    }
    std::wstring path = text;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::wstring resolved_item_path(const std::wstring& list_path, const std::wstring& item_path) {
    // A path that begins with "%" starts with a macro and goes back unexpanded, like the absolute
    // ones.
    if (item_path.empty() || is_url(item_path) || item_path[0] == L'/' || item_path[0] == L'%' ||
        is_drive_path(item_path)) {
        return item_path;
    }
    return join_path(without_trailing_slash(folder_of(expand_path_macros(list_path))), item_path);
}

}  // namespace playlist
