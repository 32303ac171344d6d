#pragma once
// Walking a folder with a callback object.
//
// `find` reports every matching file of the folder first, then every matching sub-folder; with
// `recursive`, each sub-folder's own callback comes before its content (depth first). Names come in
// name order without regard to case; patterns are the handheld's wildcards ("*", "*.*", "*.lng").
// Reported paths are join_path(folder as passed, name), macros left as they were.
//
// A callback answering false ends the walk of that folder only; the level above goes on. Special files
// (FIFOs, sockets, devices, dangling links) are never reported. A symbolic link to a folder is reported
// to `on_folder` (FileInfo says `is_link`) but never walked into, so a link loop, or a link that leads
// out of the tree, cannot take a recursive walk (or a recursive delete built on it) elsewhere.
#include <string>

namespace os {

class Finder {
  public:
    virtual bool on_file(const std::wstring& path);
    virtual bool on_folder(const std::wstring& path);
    virtual ~Finder() = default;

    // Always true.
    bool find(const std::wstring& folder, const std::wstring& file_pattern,
              const std::wstring& folder_pattern, bool recursive);
};

}  // namespace os
