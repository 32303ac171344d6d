#pragma once
// Finding the skin data in a skin file. A skin file is either a zip archive of stored entries whose first
// entry with the extension "skin" is the data (the other entries are its pictures), or the data itself.
//
// The in-memory functions apply the rules to bytes already read (tests, the fuzz target, tools);
// `read_skin_data` and `check_skin_file_version` apply them to a file through liba::ZipFile and os::File.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "skinner/skin/skin_file/skin_bytes.h"

namespace skinner {

// One stored entry of an archive, as its local header describes it.
struct StoredEntry {
    std::string name;             // as stored (UTF-8 or code page bytes)
    std::size_t data_offset = 0;  // of the entry's bytes in the archive
    std::size_t size = 0;         // from the local header
    bool complete = false;        // all `size` bytes lie inside the archive
};

// The stored entries from the start of the archive up to the first local header that is missing, not
// stored (method other than 0, or compressed size unlike the uncompressed one) or uses a data descriptor.
std::vector<StoredEntry> walk_stored_entries(SkinBytes archive);

// True when the text after the last dot of the file name is "skin" in any case.
bool has_skin_extension(const std::string& entry_name);
bool has_skin_extension(const std::wstring& entry_name);

enum class SkinDataSource { Archive, Plain };

struct LocatedSkinData {
    SkinDataSource source = SkinDataSource::Plain;
    std::size_t offset = 0;
    std::size_t size = 0;
    bool complete = true;  // false: the archive entry claims more bytes than the file holds
};

// Where the skin data lies in the bytes of a skin file.
LocatedSkinData locate_skin_data(SkinBytes file);

// The skin data of a skin file held in memory; `path` only names it in log lines. Empty when the archive
// entry is short (logged) or the file is empty.
std::vector<std::uint8_t> extract_skin_data(SkinBytes file, const std::wstring& path);

// The skin data of the skin file at `path` (path macros are expanded): the first "skin" entry of its
// archive, else the whole file. Empty when unreadable; a short read is logged.
std::vector<std::uint8_t> read_skin_data(const std::wstring& path);

// The names of the stored entries of the archive at `path`, in archive order (none for a plain file).
std::vector<std::string> archive_entry_names(const std::wstring& path);

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// The version test on the first 540 bytes of the skin data of a file, without loading the skin: lets the
// settings list offer only skins that fit this device and program.
bool check_skin_file_version(const std::wstring& path, const std::wstring& expected_name, ScreenSize screen);
bool check_skin_bytes_version(SkinBytes file, const std::wstring& expected_name, ScreenSize screen);

}  // namespace skinner
