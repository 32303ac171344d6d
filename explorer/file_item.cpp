/*
 * Builds the rows of the file list and defines their order. Both ways of making a row end in the
 * same helper and differ only in whether the facts about the entry are looked up or handed in. The
 * lower-case name, size, time and kind are stored in the row, so comparing two rows needs no file
 * access.
 */
#include "explorer/file_item.h"

#include "device/base/system_time.h"
#include "document/helpers/file_names.h"
#include "document/helpers/texts.h"
#include "foundation/path_macros.h"
#include "foundation/path_text.h"

namespace {

// Null facts leave the folder flag, size and time at their defaults and the date label unset.
FileItem make_row(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item,
                  const device::EntryFacts* facts) {
    FileItem row;
    row.icon_key = icon_key;
    row.name = file_name_of(path);
    row.name_key = os::to_lower(row.name);
    row.item = item;
    if (facts != nullptr) {
        row.is_folder = (facts->attributes & device::file_attribute::directory) != 0;
        row.size = static_cast<int64_t>(facts->size);
        row.time = DateTime(device::local_time_of_unix(
            facts->creation_time.seconds, static_cast<uint32_t>(facts->creation_time.nanoseconds)));
    }
    row.is_playlist = !row.is_folder && file_extension(path) == L"m3u";
    row.size_label = size_text(row.size);
    if (facts != nullptr && row.time.year() != 0) {
        row.date_label = two_digit_text(row.time.day()) + L"." + two_digit_text(row.time.month()) + L"." +
                         two_digit_text(row.time.year());
    }
    return row;
}

}  // namespace

FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item) {
    // Macros are expanded for the lookup only; the row takes its name from the path as given.
    const std::optional<device::EntryFacts> facts = device::entry_facts(expand_path_macros(path));
    return make_row(path, icon_key, item, facts ? &*facts : nullptr);
}

FileItem make_file_item(const std::wstring& path, const std::wstring& icon_key, const PlaylistItem& item,
                        const device::EntryFacts& facts) {
    return make_row(path, icon_key, item, &facts);
}

namespace {

// 0 folder, 1 play list, 2 other file.
int group_of(const FileItem& row) {
    return row.is_folder ? 0 : (row.is_playlist ? 1 : 2);
}

}  // namespace

// The group is compared first, so folders stay above play lists and play lists above other files
// even in descending orders. Equal dates or sizes fall back to the ascending name: two files of 10
// bytes, "a" and "b", come out as a, b under SortSizeDesc too.
bool file_item_before(const FileItem& a, const FileItem& b, int order) {
    const int group_a = group_of(a);
    const int group_b = group_of(b);
    if (group_a != group_b) {
        return group_a < group_b;
    }
    switch (order) {
        case SortName:
            return a.name_key < b.name_key;
        case SortNameDesc:
            return b.name_key < a.name_key;
        case SortDate:
        case SortDateDesc: {
            if (a.time.value() != b.time.value()) {
                return order == SortDate ? a.time.value() < b.time.value() : b.time.value() < a.time.value();
            }
            return a.name_key < b.name_key;
        }
        case SortSize:
        case SortSizeDesc:
            if (a.size != b.size) {
                return order == SortSize ? a.size < b.size : b.size < a.size;
            }
            return a.name_key < b.name_key;
        default:
            // An unknown order treats the rows of one group as equal, which is still a consistent
            // ordering for a sort.
            return false;
    }
}
