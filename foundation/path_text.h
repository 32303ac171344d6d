#pragma once
// Taking paths apart, joining them and comparing them, as text (nothing here touches the disk).
//
// A separator is "/" or "\" when taking paths apart (stored paths written on the handheld use "\");
// `join_path` puts "/". Comparisons follow Linux: after macro expansion and with one trailing separator
// ignored, paths compare character for character, case included. Extensions are the text after the last
// dot of the last part.
#include <string>

std::wstring without_trailing_slash(const std::wstring& path);
// Up to and including the last separator; empty when there is none.
std::wstring folder_of(const std::wstring& path);
// After the last separator; the whole path when there is none.
std::wstring file_name_of(const std::wstring& path);
// Index of the extension's dot, or -1.
int extension_dot_index(const std::wstring& path);
std::wstring extension_of(const std::wstring& path);
std::wstring without_extension(const std::wstring& path);
// The containing folder with its trailing separator, also for a folder path that ends in one.
std::wstring parent_folder_of(const std::wstring& path);
std::wstring base_name_of(const std::wstring& path);
std::wstring change_extension(const std::wstring& path, const std::wstring& extension);
// `name` alone when `folder` is empty, else folder + "/" + name (one separator between them).
std::wstring join_path(const std::wstring& folder, const std::wstring& name);

std::wstring normalized_path(const std::wstring& path);
bool same_path(const std::wstring& a, const std::wstring& b);
// True when `path` is `prefix` or lies inside it: the match must end at a separator or at the end of
// the path, so "/Music Backup" is not inside "/Music".
bool path_starts_with(const std::wstring& prefix, const std::wstring& path);

namespace os {

// Lower case by Unicode rules, whatever the process locale.
std::wstring to_lower(const std::wstring& text);

}  // namespace os
