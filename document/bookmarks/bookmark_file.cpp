// The bookmark file: BookmarkList's loading constructor and save.
#include <algorithm>

#include "document/bookmarks/bookmark_list.h"
#include "foundation/xml_document.h"

namespace {

// The names are matched exactly when a file is loaded, so a change here makes existing bookmark
// files load as empty lists.
const wchar_t kRoot[] = L"Bookmarks";
const wchar_t kBookmark[] = L"Bookmark";

// The play index itself isn't written; the order of the elements stands for it, so callers must
// write play-list marks in play order.
void write_mark(const XmlDocument& root, const Bookmark& mark, bool play) {
    const XmlDocument element = root.append_child(kBookmark);
    element.set_attribute_wstring(L"Name", mark.name);
    element.set_attribute_int(L"Position", mark.position);
    element.set_attribute_bool(L"Play", play);
}

}  // namespace

// Play indices come from file order, before sorting. Elements A (500, play), B (100, play) and C
// (300, no play) get 0, 1 and -1. Sorting gives B, C, A, so the list collects {0, 2} and the final
// sort turns it into {2, 0}: A plays first.
BookmarkList::BookmarkList(const std::wstring& path) {
    const XmlDocument root = XmlDocument::load(path).find_child(kRoot);
    int32_t k = 0;
    for (int i = 0; i < root.child_count(); ++i) {
        const XmlDocument element = root.child_at(i);
        if (element.name() != kBookmark) {
            continue;
        }
        std::wstring name;
        int position = 0;
        bool play = false;
        element.get_attribute_wstring(L"Name", name);
        element.get_attribute_int(L"Position", position);
        element.get_attribute_bool(L"Play", play);
        marks.emplace_back(name, position, play ? k++ : -1);
    }
    // Stable, so marks at equal positions keep their file order.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Bookmark& a, const Bookmark& b) { return a.position < b.position; });
    for (int i = 0; i < mark_count(); ++i) {
        if (marks[static_cast<std::size_t>(i)].play_index != -1) {
            play_list.push_back(i);
        }
    }
    std::sort(play_list.begin(), play_list.end(), [this](int32_t a, int32_t b) {
        return marks[static_cast<std::size_t>(a)].play_index < marks[static_cast<std::size_t>(b)].play_index;
    });
}

bool BookmarkList::save(const std::wstring& path) const {
    const XmlDocument document = XmlDocument::create();
    const XmlDocument root = document.append_child(kRoot);
    for (int j = 0; j < play_count(); ++j) {
        write_mark(root, play_mark(j), true);
    }
    for (const Bookmark& m : marks) {
        if (m.play_index == -1) {
            write_mark(root, m, false);
        }
    }
    return document.save(path);
}
