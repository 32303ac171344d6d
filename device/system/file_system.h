#pragma once
// Facts and changes of files and folders, with the guarantees the program expects of the handheld:
//  - a move never replaces an existing target; across file systems a file is copied, synced, renamed
//    into place and only then deleted at its source, so a failure at any step leaves the source intact;
//  - sizes are 64-bit;
//  - a folder listing never yields "." or "..", never yields special files (FIFOs, sockets, devices,
//    dangling links), and marks a symbolic link to a folder with the reparse bit so that walkers do
//    not descend into it (a link loop, or a link out of the tree being deleted);
//  - names that are not valid UTF-8 survive untouched (text_encoding.h, decode_file_name).
// Every call sets the calling thread's last error (system_error.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace device {

// Attribute bits, with the handheld's values.
namespace file_attribute {
constexpr uint32_t read_only = 0x1;
constexpr uint32_t hidden = 0x2;  // names that begin with "."
constexpr uint32_t directory = 0x10;
constexpr uint32_t archive = 0x20;         // every regular file
constexpr uint32_t reparse_point = 0x400;  // a symbolic link
}  // namespace file_attribute

// Seconds and nanoseconds since 1970-01-01 00:00 UTC.
struct FileTime {
    int64_t seconds = 0;
    int32_t nanoseconds = 0;
};

struct EntryFacts {
    uint32_t attributes = 0;
    uint64_t size = 0;       // 0 for folders
    FileTime creation_time;  // birth time where the file system keeps one, else the last write
    FileTime last_write_time;
};

// Facts of one path (a trailing "/" is ignored). A link is described by its target, with the reparse
// bit added; a dangling link is a file of size 0 with the reparse bit. Nothing for missing paths and
// special files.
std::optional<EntryFacts> entry_facts(const std::wstring& path);
// The same for callers that only ask whether something is there: a missing path costs one look at the
// disk instead of two, and its error does not tell a missing folder (path_not_found) from a missing name.
std::optional<EntryFacts> entry_facts_if_there(const std::wstring& path);

// A regular file (or a link to one) that this user may run.
bool is_executable_file(const std::wstring& path);

// A path that names something, made absolute against the working folder and normalised ("a/./b/.."
// becomes "/cwd/a"); nothing when there is nothing there.
std::optional<std::wstring> existing_absolute_path(const std::wstring& path);

struct FolderEntry {
    std::wstring name;
    EntryFacts facts;
};

// Entries of `folder` whose names match `pattern` (wildcard_match), sorted by name without regard to
// case. False when the folder cannot be read.
bool list_folder(const std::wstring& folder, std::wstring_view pattern, std::vector<FolderEntry>& out);

// The handheld's wildcards, without regard to case: "*" any run, "?" one character, and "*.*" (or any
// pattern ending in ".*") also matches names without a dot.
bool wildcard_match(std::wstring_view pattern, std::wstring_view name);

bool make_folder(const std::wstring& path);
// Removes an empty folder.
bool remove_folder(const std::wstring& path);
// Removes a file or a symbolic link (never what a link points to).
bool remove_file(const std::wstring& path);
// Sets or clears the write permission bits (read-only on: no one may write; off: the owner may).
bool set_read_only(const std::wstring& path, bool read_only);
// Moves a file or folder; fails with already_exists when the target exists. Across file systems only
// files (copy, sync, rename, delete) and symbolic links (made anew, then removed) move; folders fail
// with not_same_device.
bool move_entry(const std::wstring& from, const std::wstring& to);
// Copies a regular file's bytes, permission bits and last-write time to a new file; never replaces.
bool copy_file(const std::wstring& from, const std::wstring& to);
// Bytes the caller may still write on the volume of `path`; nothing when it cannot be asked.
std::optional<uint64_t> free_space(const std::wstring& path);

}  // namespace device
