// Feeds arbitrary bytes, as a bookmark file, to BookmarkList. The loaded list must hold together (marks
// sorted by position, every play-list entry a distinct mark whose play index says so), answer range
// lengths inside the file, and survive a save and two readings: the second reading equals the first.
#include <cstdint>
#include <set>
#include <string>

#include "device/base/text_encoding.h"
#include "document/bookmarks/bookmark_list.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

using fuzz_support::require;

std::wstring wide_file(const char* name) {
    return device::decode_file_name(fuzz_support::make_file(name, ".bm"));
}

const std::wstring& input_path() {
    static const std::wstring path = wide_file("bookmark-fuzz-in");
    return path;
}
const std::wstring& copy_path() {
    static const std::wstring path = wide_file("bookmark-fuzz-copy");
    return path;
}

void check_shape(const BookmarkList& list) {
    for (int i = 1; i < list.mark_count(); ++i) {
        require(list.mark(i - 1).position <= list.mark(i).position);
    }
    std::set<int32_t> seen;
    for (int32_t index : list.play_list) {
        require(index >= 0 && index < list.mark_count());
        require(seen.insert(index).second);
        require(list.mark(index).play_index != -1);
    }
    int on_list = 0;
    for (const Bookmark& mark : list.marks) {
        on_list += mark.play_index != -1 ? 1 : 0;
    }
    require(on_list == list.play_count());
    const int total = 1000000;
    for (int i = 0; i < list.mark_count(); ++i) {
        list.range_length(i, total);
    }
    for (int j = 0; j < list.play_count(); ++j) {
        list.play_range_length(j, total);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::write_file(device::encode_file_name(input_path()), data, size);
    BookmarkList list(input_path());
    check_shape(list);
    // Editing a loaded list keeps its shape.
    BookmarkList edited = list;
    edited.add_mark(size > 0 ? data[0] * 1000 : 0, L"added");
    edited.insert(static_cast<int32_t>(size), L"inserted", true);
    check_shape(edited);
    require(list.save(copy_path()));
    const BookmarkList first(copy_path());
    require(first.mark_count() == list.mark_count() && first.play_count() == list.play_count());
    require(first.save(copy_path()));
    const BookmarkList second(copy_path());
    require(second == first);
    return 0;
}
