#pragma once
// The bookmarks of one audio file: the marks sorted by position, and a play list of mark indices in an
// order of its own. Each mark starts a range that runs to the next mark (or to the end of the file for
// the last one); playing through the bookmarks plays the ranges of the play-list marks in turn.
//
// The bookmark file is the audio file's path + ".bm": root "Bookmarks", one "Bookmark" element per mark
// with "Name", "Position" and "Play" ("true"/"false"); the play-list marks first, in play order, then
// the other marks in position order. Reading counts only elements named "Bookmark" (a comment is not a
// mark). Saving replaces the file in one rename.
//
// A mark is on the play list exactly when its play_index is not -1, and then its index stands once in
// `play_list`. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "document/bookmarks/bookmark.h"

class BookmarkList {
  public:
    BookmarkList() = default;
    // Loads a bookmark file; a missing or unreadable file gives an empty list.
    explicit BookmarkList(const std::wstring& path);

    bool operator==(const BookmarkList&) const = default;

    // True when the file was written.
    bool save(const std::wstring& path) const;

    int mark_count() const { return static_cast<int>(marks.size()); }
    int play_count() const { return static_cast<int>(play_list.size()); }
    // Indices must be below the counts; any other index is a caller's error and ends the program through
    // the fatal-error reporter (never a read out of bounds).
    const Bookmark& mark(int index) const;
    const Bookmark& play_mark(int entry) const;

    // The length of the range of a mark, or of the mark of a play-list entry, for a file of
    // `total_length` (reader units).
    int range_length(int index, int total_length) const;
    int play_range_length(int entry, int total_length) const;

    // Index of a new mark at the position, or of the mark already there (unchanged).
    int insert(int32_t position, const std::wstring& name, bool add_to_play_list);
    void add_to_play_list(int index);
    // A new mark that lies inside the range of a play-list mark joins the play list right after it, so
    // both halves of the split range play.
    int add_mark(int32_t position, const std::wstring& name);
    // Merges the marks made during a recording of length `shift` inserted at `position`; their positions
    // count from the start of that recording.
    void insert_marks(int32_t position, int32_t shift, const std::vector<Bookmark>& other);

    void free_marks() { marks.clear(); }
    void assign_marks(const BookmarkList& other) { marks = other.marks; }

    std::vector<Bookmark> marks;
    std::vector<int32_t> play_list;

  private:
    int lower_bound(int32_t position) const;
    int upper_bound(int32_t position) const;
    void shift_play_list_from(int index, int by);
};
