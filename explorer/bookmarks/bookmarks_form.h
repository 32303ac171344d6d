#pragma once
// The dialog in which the user manages the bookmarks of one audio file: every mark as a row (play check,
// name, start, end of its range); ticked rows form the play list in their on-screen order; rows move up
// and down, are renamed, deleted (the range before a deleted mark grows over it), or one is chosen to
// start playback from. The strip above the grid shows the selected rows' ranges. The caller loads and
// saves the ".bm" file; `run` changes the list in place. Closing by any means writes the rows back.
// UI thread only.
#include <cstdint>
#include <string>

#include "audio/file_reader.h"
#include "document/bookmarks/bookmark_list.h"
#include "explorer/bookmarks/range_grid.h"
#include "explorer/controls/control_range.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/form.h"

class BookmarksForm : public skinner::Form {
  public:
    BookmarksForm(skinner::Form* parent, skinner::Properties* properties, const std::wstring& form_name,
                  audio::FileReader& reader, const std::wstring& text);
    ~BookmarksForm() override;

    // Fills the grid from the list, runs the form modally and writes the rows back into the list; the
    // start of the row chosen with "btnGo", or -1.
    int32_t run(BookmarkList& list);

    // The two halves of `run`, for tests that drive the form without its loop.
    void fill(BookmarkList& list);
    void write_back(BookmarkList& list) const;

    RangeGrid& grid() { return m_grid; }
    ControlRange& range() { return m_range; }
    int32_t go_position() const { return m_go_position; }

    void on_click(skinner::Control* control, const skinner::ButtonEvent& event) override;
    void on_item_click(skinner::Control* source, const skinner::GridCellEvent& cell) override;
    void on_inplace_edit_done(skinner::Control* source, const skinner::InplaceEditEvent& edit) override;
    void on_selection_changed(skinner::Control* source) override;

  private:
    void update_buttons();
    void move_selected(int by);
    void delete_selected();
    void edit_selected();
    int selected_row() const;
    RangeMark make_row(int32_t start, int32_t length, const std::wstring& name, bool play);

    RangeGrid m_grid;
    skinner::ControlButton m_ok;
    skinner::ControlButton m_up;
    skinner::ControlButton m_down;
    skinner::ControlButton m_delete;
    skinner::ControlButton m_edit;
    skinner::ControlButton m_go;
    skinner::ControlFrame m_name;
    ControlRange m_range;
    audio::FileReader& m_reader;
    int32_t m_go_position = -1;
};
