#pragma once
// Paths of play-list items: how a path read from a list is kept, and where it points.
#include <string>

namespace playlist {

// A URL ("scheme://...") stays as it is; any other path read from a list has its "\" separators (lists
// written on Windows and the handheld) turned into "/".
std::wstring path_from_list(const std::wstring& text);
// True for "scheme://..." texts.
bool is_url(const std::wstring& path);
// The item's file as the program opens it: a URL or an absolute path as it is, a relative path joined
// to the folder of the list file. A Windows drive path ("C:/Music/a.mp3") names nothing here and is
// returned as it is.
std::wstring resolved_item_path(const std::wstring& list_path, const std::wstring& item_path);

}  // namespace playlist
