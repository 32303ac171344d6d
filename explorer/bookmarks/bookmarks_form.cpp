/*
 * Turns a BookmarkList into grid rows, lets clicks and grid events edit those rows, and rebuilds
 * the list from them when the modal loop ends. Between fill and write_back the rows are the
 * working copy and the list itself stays untouched. Screen order matters for the play list only,
 * because range lengths are worked out from start positions. Rows are built through make_row,
 * which gives them time texts that match their start and length.
 */
#include "explorer/bookmarks/bookmarks_form.h"

#include <algorithm>
#include <optional>
#include <utility>

// The strip keeps a reference to m_grid as its source of ranges, so m_grid has to stay declared
// before m_range. The file length is handed over once, here.
BookmarksForm::BookmarksForm(skinner::Form* parent, skinner::Properties* properties,
                             const std::wstring& form_name, audio::FileReader& reader,
                             const std::wstring& text)
    : skinner::Form(parent, properties, form_name),
      m_grid(this, L"grdBookmarks"),
      m_ok(this, L"btnOk"),
      m_up(this, L"btnUp"),
      m_down(this, L"btnDown"),
      m_delete(this, L"btnDelete"),
      m_edit(this, L"btnEdit"),
      m_go(this, L"btnGo"),
      m_name(this, L"frmName"),
      m_range(this, L"Range", 0, m_grid, reader.get_length()),
      m_reader(reader) {
    m_name.set_text(text);
}

BookmarksForm::~BookmarksForm() = default;

RangeMark BookmarksForm::make_row(int32_t start, int32_t length, const std::wstring& name, bool play) {
    return RangeMark(start, length, name, play, m_reader);
}

void BookmarksForm::fill(BookmarkList& list) {
    // This comes before any row is built, since the rows below are read from the list.
    list.add_mark(0, L"Start");
    const int32_t total = m_reader.get_length();
    std::vector<RangeMark>& rows = m_grid.items();
    rows.clear();
    rows.reserve(list.marks.size());
    for (int entry = 0; entry < list.play_count(); ++entry) {
        const Bookmark& mark = list.play_mark(entry);
        rows.push_back(make_row(mark.position, list.play_range_length(entry, total), mark.name, true));
    }
    // The second pass takes the marks the first one left out: a play_index of -1 means the mark is
    // not on the play list.
    for (int index = 0; index < list.mark_count(); ++index) {
        const Bookmark& mark = list.mark(index);
        if (mark.play_index == -1) {
            rows.push_back(make_row(mark.position, list.range_length(index, total), mark.name, false));
        }
    }
    // The sort is stable, so where two starts are equal the play-list row stays ahead of the
    // other.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RangeMark& a, const RangeMark& b) { return a.start < b.start; });
    m_grid.refresh();
    m_grid.clear_selection();
    update_buttons();
}

// Only start, name and play flag go back; lengths and time texts are derived again by the next
// fill. Both lists are emptied first, then the rows go in by screen order.
void BookmarksForm::write_back(BookmarkList& list) const {
    list.marks.clear();
    list.play_list.clear();
    for (const RangeMark& row : m_grid.items()) {
        list.insert(row.start, row.name, row.play);
    }
}

int32_t BookmarksForm::run(BookmarkList& list) {
    fill(list);
    do_modal();
    write_back(list);
    return m_go_position;
}

int BookmarksForm::selected_row() const {
    const auto& selected = m_grid.get_selected_rows();
    return selected.empty() ? -1 : *selected.begin();
}

// Moving, editing and going need exactly one selected row, deleting at least one. With three rows,
// row 0 can only go down and row 2 only up. The strip is repainted here because it reads the
// selection when it paints.
void BookmarksForm::update_buttons() {
    const int n = static_cast<int>(m_grid.get_selected_rows().size());
    const int r = selected_row();
    const int count = m_grid.get_row_count();
    m_up.set_enabled(n == 1 && r > 0 && r < count);
    m_down.set_enabled(n == 1 && r >= 0 && r < count - 1);
    m_delete.set_enabled(n >= 1);
    m_edit.set_enabled(n == 1);
    m_go.set_enabled(n == 1);
    m_range.invalidate();
}

void BookmarksForm::on_selection_changed(skinner::Control* source) {
    if (source == &m_grid) {
        update_buttons();
    }
}

void BookmarksForm::move_selected(int by) {
    const int r = selected_row();
    const int to = r + by;
    std::vector<RangeMark>& rows = m_grid.items();
    if (r < 0 || to < 0 || to >= static_cast<int>(rows.size())) {
        return;  // the buttons' states rule this out; a key press may still come through
    }
    // Whole rows change places, so each keeps its own start and range. The selection follows the
    // moved row, so a further press moves the same one.
    std::swap(rows[static_cast<size_t>(r)], rows[static_cast<size_t>(to)]);
    m_grid.select_only(to);
    m_grid.ensure_row_visible(to);
    m_grid.invalidate();
}

void BookmarksForm::delete_selected() {
    std::vector<RangeMark>& rows = m_grid.items();
    const std::vector<int> selected(m_grid.get_selected_rows().begin(), m_grid.get_selected_rows().end());
    int deleted = 0;
    for (int index : selected) {
        // Each erase shifts the later rows up by one. With rows 1 and 3 selected, row 1 goes first
        // and the old row 3 is then found at 3 - 1 = 2.
        const size_t at = static_cast<size_t>(index - deleted);
        if (at >= rows.size()) {
            continue;
        }
        const int32_t gone = rows[at].start;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
        ++deleted;
        // The mark before the deleted one by position now reaches the next remaining mark.
        std::optional<size_t> before;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].start < gone && (!before || rows[i].start > rows[*before].start)) {
                before = i;
            }
        }
        // With starts 0, 100 and 250 and a total of 400, deleting 100 gives the row at 0 a length
        // of 250. The row is made anew because its end text is set only in the constructor.
        if (before) {
            RangeMark& row = rows[*before];
            row = make_row(row.start, row_range_length(rows, *before, m_reader.get_length()), row.name,
                           row.play);
        }
    }
    m_grid.clear_selection();
    m_grid.refresh();
    update_buttons();
    m_grid.invalidate();
}

void BookmarksForm::edit_selected() {
    const int r = selected_row();
    if (r < 0) {
        return;
    }
    skinner::ControlEdit& editor = m_grid.editor();
    const std::wstring& name = m_grid.items()[static_cast<size_t>(r)].name;
    editor.set_text(name);
    editor.set_selection(0, static_cast<int>(name.size()));
    m_grid.start_inplace_edit(&editor, RangeGrid::kNameColumn, r);
}

void BookmarksForm::on_click(skinner::Control* control, const skinner::ButtonEvent&) {
    if (control == &m_ok) {
        close();
    } else if (control == &m_up) {
        move_selected(-1);
    } else if (control == &m_down) {
        move_selected(+1);
    } else if (control == &m_delete) {
        delete_selected();
    } else if (control == &m_edit) {
        edit_selected();
    } else if (control == &m_go) {
        const int r = selected_row();
        if (r >= 0) {
            // run returns this after the modal loop; without this click it keeps its initial -1.
            m_go_position = m_grid.items()[static_cast<size_t>(r)].start;
            close();
        }
    }
}

void BookmarksForm::on_item_click(skinner::Control* source, const skinner::GridCellEvent& cell) {
    if (source != &m_grid || cell.column != RangeGrid::kCheckColumn || cell.row < 0 ||
        cell.row >= m_grid.get_row_count()) {
        return;
    }
    RangeMark& row = m_grid.items()[static_cast<size_t>(cell.row)];
    row.play = !row.play;
    m_grid.invalidate();
}

void BookmarksForm::on_inplace_edit_done(skinner::Control* source, const skinner::InplaceEditEvent& edit) {
    // A cancelled edit (Escape) keeps the old name.
    if (source != &m_grid || !edit.commit || edit.row < 0 || edit.row >= m_grid.get_row_count()) {
        return;
    }
    // The row comes from the event and not from the selection, which need not be the same by now.
    m_grid.items()[static_cast<size_t>(edit.row)].name = m_grid.editor().get_text();
}
