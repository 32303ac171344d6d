#pragma once
// The position bar: a progress bar with the picture "Bookmark" at the place of every bookmark of the
// current file but one at position 0, centred where the thumb would stand for that mark, under the
// thumb. A mark beyond the given length is drawn at the end. The list is not owned and must stay alive
// while it is set. UI thread only.
#include <cstdint>

#include "document/bookmarks/bookmark_list.h"
#include "skinner/controls/control_progress.h"

class ControlProgressBookmarks : public skinner::ControlProgress {
  public:
    ControlProgressBookmarks(skinner::Container* container, const std::wstring& name, int kind = 0);
    ~ControlProgressBookmarks() override;

    // `total` is the file's length in the reader's units; none or 0 shows no marks.
    void set_bookmarks(const BookmarkList* bookmarks, int32_t total);

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void refresh_properties() override;

  private:
    void read_mark_picture();
    void paint_marks(skinner::Canvas& canvas);

    skinner::Picture m_mark;
    const BookmarkList* m_bookmarks = nullptr;
    int32_t m_total = 0;
};
