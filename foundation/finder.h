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
//
// With one pattern for files and folders, one listing of a folder serves both rounds. During a callback,
// `reported_facts` holds what that listing read of the entry reported (FileInfo's facts), so that a
// callback need not look at the disk again.
#include <string>

#include "device/system/file_system.h"

namespace os {

class Finder {
  public:
    virtual bool on_file(const std::wstring& path);
    virtual bool on_folder(const std::wstring& path);
    virtual ~Finder() = default;

    // Always true.
    bool find(const std::wstring& folder, const std::wstring& file_pattern,
              const std::wstring& folder_pattern, bool recursive);

  protected:
    // The facts of the entry being reported; null outside a callback of find.
    const device::EntryFacts* reported_facts() const { return m_reported; }

  private:
    bool report(bool folder, const std::wstring& path, const device::EntryFacts& facts);

    const device::EntryFacts* m_reported = nullptr;
};

}  // namespace os
