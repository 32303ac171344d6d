#pragma once
// One row of the explorer's file lists: a file or folder with its texts made once (name, date and size
// labels, and the lower-case name the sorts compare), and the play-list item the document plays.
#include <cstdint>
#include <string>
#include <vector>

#include "device/system/file_system.h"
#include "document/playlist/playlist_item.h"
#include "document/settings/name_tables.h"
#include "foundation/date_time.h"

struct FileItem {
    std::wstring icon_key;    // the lower-case extension or "Folder": which registered icon it shows
    std::wstring name;        // the last part of the path
    std::wstring name_key;    // `name` in lower case, for the name orders
    std::wstring date_label;  // "dd.mm.yy" of the creation time; empty for a time of year 0
    std::wstring size_label;  // size_text(size)
    bool is_folder = false;
    bool is_playlist = false;  // a file whose extension is "m3u"
    PlaylistItem item;         // item.path is the full path
    int64_t size = 0;
    DateTime time;  // creation (birth) time, local; the last write where the file system keeps none
};

// A row for `path`, its icon `icon_key` and the item to play (whose path is the full path). The path's
// facts are read once, here.
FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item);
// The same from facts already read (a folder walk's), without another look at the disk.
FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item,
                        const device::EntryFacts& facts);

// Folders first, then play lists, then the other files; within a group by the order's key (dates and
// sizes tie by name). True when `a` goes before `b`. Order 0 and unknown orders keep only the groups.
bool file_item_before(const FileItem& a, const FileItem& b, int order);

// The rows' places in `order`: element i is the index of the row that goes i-th. The order a stable sort
// by file_item_before makes (rows that tie keep their order), reached by sorting small key records made
// once per row instead of the rows themselves.
std::vector<uint32_t> file_item_order(const std::vector<FileItem>& rows, int order);
// Puts the rows where `places` (a file_item_order answer) says, in place: each row moves once, along the
// cycles of the permutation.
void place_rows(std::vector<FileItem>& rows, const std::vector<uint32_t>& places);
