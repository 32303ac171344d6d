/*
 * Keeps marks sorted by position while a separate play list refers to them by index. Each
 * insertion therefore has two steps: place the mark where the order holds, then raise the
 * play-list indices that stood at or behind it. The searches rely on the sorted order, and the
 * range lengths are differences between neighbouring marks. Public accessors check their index
 * first and end the program on a bad one.
 */
#include "document/bookmarks/bookmark_list.h"

#include <algorithm>
#include <string>

#include "foundation/fatal.h"
#include "foundation/text_conversion.h"

namespace {

void check_index(int index, int count, const char* place) {
    if (index < 0 || index >= count) {
        std::wstring message = L"bookmark index {";
        liba::append_number(message, index);
        message += L"} out of range {";
        liba::append_number(message, count);
        message += L"}";
        fatal(liba::to_wstring(place), message);
    }
}

}  // namespace

const Bookmark& BookmarkList::mark(int index) const {
    check_index(index, mark_count(), "BookmarkList::mark");
    return marks[static_cast<std::size_t>(index)];
}

// Two lookups, each checked: the entry against the play list, then the stored index against the
// marks.
const Bookmark& BookmarkList::play_mark(int entry) const {
    check_index(entry, play_count(), "BookmarkList::play_mark");
    return mark(play_list[static_cast<std::size_t>(entry)]);
}

// Marks at 100, 250 and 400 in a file of 1000 give ranges of 150, 150 and 600.
int BookmarkList::range_length(int index, int total_length) const {
    const Bookmark& start = mark(index);
    if (index + 1 < mark_count()) {
        return marks[static_cast<std::size_t>(index) + 1].position - start.position;
    }
    return total_length - start.position;
}

int BookmarkList::play_range_length(int entry, int total_length) const {
    check_index(entry, play_count(), "BookmarkList::play_range_length");
    return range_length(play_list[static_cast<std::size_t>(entry)], total_length);
}

// First mark at or behind the position, or the mark count when there is none.
int BookmarkList::lower_bound(int32_t position) const {
    const auto it = std::lower_bound(marks.begin(), marks.end(), position,
                                     [](const Bookmark& m, int32_t p) { return m.position < p; });
    return static_cast<int>(it - marks.begin());
}

// First mark strictly behind the position, so marks exactly at it stay in front.
int BookmarkList::upper_bound(int32_t position) const {
    const auto it = std::upper_bound(marks.begin(), marks.end(), position,
                                     [](int32_t p, const Bookmark& m) { return p < m.position; });
    return static_cast<int>(it - marks.begin());
}

// With the play list {2, 0}, one mark inserted at index 1 gives {3, 0}.
void BookmarkList::shift_play_list_from(int index, int by) {
    for (int32_t& entry : play_list) {
        if (entry >= index) {
            entry += by;
        }
    }
}

int BookmarkList::insert(int32_t position, const std::wstring& name, bool add_to_play_list_too) {
    const int lo = lower_bound(position);
    if (lo < mark_count() && marks[static_cast<std::size_t>(lo)].position == position) {
        return lo;
    }
    marks.insert(marks.begin() + lo, Bookmark(name, position, -1));
    // Must run before the new mark joins the play list, or its own index would be shifted too.
    shift_play_list_from(lo, 1);
    if (add_to_play_list_too) {
        add_to_play_list(lo);
    }
    return lo;
}

// A mark already on the play list keeps its place; a new one goes to the end.
void BookmarkList::add_to_play_list(int index) {
    check_index(index, mark_count(), "BookmarkList::add_to_play_list");
    Bookmark& m = marks[static_cast<std::size_t>(index)];
    if (m.play_index == -1) {
        m.play_index = play_count();
        play_list.push_back(index);
    }
}

int BookmarkList::add_mark(int32_t position, const std::wstring& name) {
    const int index = insert(position, name, false);
    if (marks[static_cast<std::size_t>(index)].play_index != -1 || index == 0) {
        return index;
    }
    if (marks[static_cast<std::size_t>(index) - 1].play_index == -1) {
        return index;
    }
    // The split mark's entry is searched by index because play order may differ from position
    // order. With marks at 0 and 100 playing as {0, 1}, a mark added at 50 makes the list {0, 2}
    // and then {0, 1, 2}.
    const auto before = std::find(play_list.begin(), play_list.end(), index - 1);
    const auto entry = before - play_list.begin() + 1;
    play_list.insert(play_list.begin() + entry, index);
    marks[static_cast<std::size_t>(index)].play_index = static_cast<int32_t>(entry);
    return index;
}

// Position 1000, shift 500, existing marks 1000 and 1500, new marks 0 and 200: the result is 1000,
// 1000, 1200, 2000. The order holds only if `other` is sorted and none of its positions exceeds
// `shift`.
void BookmarkList::insert_marks(int32_t position, int32_t shift, const std::vector<Bookmark>& other) {
    const int pos = upper_bound(position);
    const int count = static_cast<int>(other.size());
    marks.insert(marks.begin() + pos, other.begin(), other.end());
    for (int i = pos; i < pos + count; ++i) {
        marks[static_cast<std::size_t>(i)].position += position;
    }
    for (int i = pos + count; i < mark_count(); ++i) {
        marks[static_cast<std::size_t>(i)].position += shift;
    }
    shift_play_list_from(pos, count);
}
