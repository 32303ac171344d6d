#pragma once
// The facts of one file or folder, taken when the object is made, and the few changes the program makes
// to an entry (make a folder in it, clear read-only, remove, move).
//
// Macros in the path are expanded for every disk call; `path` keeps the text as given. A symbolic link
// is described by what it points to and is marked `is_link` (the reparse bit); removing it removes the
// link only. Failures show in the results and in `last_error`; nothing throws.
#include <cstdint>
#include <string>

#include "device/system/file_system.h"
#include "foundation/date_time.h"

class FileInfo {
  public:
    static constexpr uint32_t kMissing = 0xFFFFFFFF;

    explicit FileInfo(const std::wstring& path);

    const std::wstring& path() const { return m_path; }
    // The handheld's attribute bits (device::file_attribute), or kMissing.
    uint32_t attributes() const { return m_attributes; }
    uint32_t last_error() const { return m_last_error; }

    bool exists() const { return m_attributes != kMissing; }
    bool is_folder() const { return has(device::file_attribute::directory); }
    bool is_read_only() const { return has(device::file_attribute::read_only); }
    bool is_link() const { return has(device::file_attribute::reparse_point); }
    // Bytes; 0 for folders and missing paths.
    uint64_t size() const { return m_size; }
    // Local time, to the second (both are the last write where the file system keeps no birth time).
    const DateTime& creation_time() const { return m_creation_time; }
    const DateTime& last_write_time() const { return m_last_write_time; }

    // Makes the folder join_path(path, name).
    bool create_folder(const std::wstring& name);
    // Only `false` is ever asked for: clears the bit before deleting, moving or overwriting.
    bool set_read_only(bool read_only);
    // A folder (it must be empty) or a file or a link.
    bool remove();
    // Never replaces an existing target; files also move across volumes.
    bool move_to(const std::wstring& new_path);

  private:
    bool has(uint32_t bit) const { return exists() && (m_attributes & bit) != 0; }
    std::wstring disk_path() const;
    bool finish(bool ok);

    std::wstring m_path;
    uint32_t m_attributes = kMissing;
    uint32_t m_last_error = 0;
    uint64_t m_size = 0;
    DateTime m_creation_time;
    DateTime m_last_write_time;
};

namespace os {

// Bytes the caller may still write on the volume of `path`; 0 when that cannot be told.
double disk_free_space(const std::wstring& path);

}  // namespace os
