/*
 * Turns taps, drags, holds and keys into a selection of one row, one column or a set of rows, and
 * keeps a separate hover cell. Input handlers check the target against the grid's present size and
 * pass it to a setter, which reports a change just when the selection really differs. When a tree
 * opens or closes a node, the row strategies shift their row numbers so that the same items stay
 * selected. The key handlers return false for keys they leave to others.
 */
#include "skinner/controls/grid/grid_selection_strategies.h"

#include <algorithm>

namespace skinner {

namespace {

bool is_up_key(Key key) {
    return key == KEY_UP || key == KEY_PAGE_UP;
}

bool is_down_key(Key key) {
    return key == KEY_DOWN || key == KEY_PAGE_DOWN;
}

}  // namespace

// ---- the hover cell ----

void GridSelectionStrategyWithHighlight::set_highlight(int column, int row) {
    // Repeated pen moves within one cell cause no further notices.
    if (column == m_highlight_column && row == m_highlight_row) {
        return;
    }
    m_highlight_column = column;
    m_highlight_row = row;
    on_highlight_changed();
}

// The column is ignored, so the whole row under the pen lights up.
bool GridSelectionStrategyWithHighlight::is_highlighted(int, int row) {
    return row == m_highlight_row;
}

// ---- one current row ----

void GridSelectionStrategySingleRow::set_current_row(int row) {
    if (row == m_current_row) {
        return;
    }
    m_current_row = row;
    on_selection_changed();
    if (row >= 0 && row < get_row_count()) {
        ensure_row_visible(row);
    }
}

bool GridSelectionStrategySingleRow::is_selected(int, int row) {
    return row == m_current_row;
}

// A tap, drag or hold outside the rows leaves the current row as it was instead of clearing it.
void GridSelectionStrategySingleRow::select_existing_row(int row) {
    if (row >= 0 && row < get_row_count()) {
        set_current_row(row);
    }
}

void GridSelectionStrategySingleRow::select(int, int row, Point, Point, Control*) {
    select_existing_row(row);
}

void GridSelectionStrategySingleRow::select_range_to(int, int row, Point, Point, Control*) {
    select_existing_row(row);
}

void GridSelectionStrategySingleRow::select_for_context(int, int row, Control*) {
    select_existing_row(row);
}

// Rows after the given one move down: with after 2 and count 3, current row 4 becomes 7 while row
// 2 stays.
void GridSelectionStrategySingleRow::on_rows_inserted(int after, int count) {
    if (m_current_row > after) {
        set_current_row(m_current_row + count);
    }
}

void GridSelectionStrategySingleRow::on_rows_removed(int after, int count) {
    // With after 2 and count 3, rows 3 to 5 are gone: row 6 becomes 3, and row 4 leaves no current
    // row.
    if (m_current_row > after + count) {
        set_current_row(m_current_row - count);
    } else if (m_current_row > after) {
        set_current_row(-1);
    }
}

bool GridSelectionStrategySingleRow::on_key(Key key) {
    const int count = get_row_count();
    if (count <= 0) {
        return false;
    }
    // A current row left stale by rows removed without notice moves from the last row.
    const int current = std::min(m_current_row, count - 1);
    int target = 0;
    // The page keys move by one row, just like the arrows. With no current row, both directions
    // start at row 0.
    if (is_up_key(key)) {
        if (current == 0) {
            return false;  // the form may move the focus
        }
        target = current < 0 ? 0 : current - 1;
    } else if (is_down_key(key)) {
        // Down on the last row is likewise left unhandled.
        if (current >= count - 1) {
            return false;
        }
        target = current + 1;
    } else if (key == KEY_HOME) {
        target = 0;
    } else if (key == KEY_END) {
        target = count - 1;
    } else {
        return false;
    }
    set_current_row(target);
    // Row -1 matches no row, so the hover mark does not linger elsewhere while the keys move the
    // selection.
    set_highlight(0, -1);
    // Repeated because the setter skips scrolling for an unchanged row, such as Home on row 0
    // after the view was scrolled away.
    ensure_row_visible(m_current_row);
    return true;
}

// ---- one current column ----

void GridSelectionStrategySingleColumn::set_current_column(int column) {
    if (column == m_current_column) {
        return;
    }
    m_current_column = column;
    on_selection_changed();
}

bool GridSelectionStrategySingleColumn::is_selected(int column, int) {
    return column == m_current_column;
}

bool GridSelectionStrategySingleColumn::is_highlighted(int column, int) {
    return column == get_highlight_column();
}

void GridSelectionStrategySingleColumn::select_existing_column(int column) {
    if (column >= 0 && column < get_column_count()) {
        set_current_column(column);
    }
}

void GridSelectionStrategySingleColumn::select(int column, int, Point, Point, Control*) {
    select_existing_column(column);
}

void GridSelectionStrategySingleColumn::select_range_to(int column, int, Point, Point, Control*) {
    select_existing_column(column);
}

void GridSelectionStrategySingleColumn::select_for_context(int column, int, Control*) {
    select_existing_column(column);
}

// Left and Right stop at the ends but still count as handled, so with 4 columns Right on column 3
// stays there and the key goes no further. With no current column both go to column 0.
bool GridSelectionStrategySingleColumn::on_key(Key key) {
    const int count = get_column_count();
    if (count <= 0) {
        return false;
    }
    const int current = m_current_column;
    int target = 0;
    if (key == KEY_LEFT) {
        target = current < 0 ? 0 : std::max(current - 1, 0);
    } else if (key == KEY_RIGHT) {
        target = current < 0 ? 0 : std::min(current + 1, count - 1);
    } else if (key == KEY_HOME) {
        target = 0;
    } else if (key == KEY_END) {
        target = count - 1;
    } else {
        return false;
    }
    set_current_column(target);
    set_highlight(0, -1);
    ensure_column_visible(m_current_column);
    return true;
}

// ---- a set of rows ----

bool GridSelectionStrategyMultiRowBase::is_selected(int, int row) {
    return is_row_selected(row);
}

void GridSelectionStrategyMultiRowBase::clear_selection() {
    if (m_selected.empty()) {
        return;
    }
    m_selected.clear();
    on_selection_changed();
}

void GridSelectionStrategyMultiRowBase::set_row_selected(int row, bool selected) {
    if (row < 0 || row >= get_row_count()) {
        return;
    }
    // The set's own answer tells whether anything changed: inserting a present row or erasing an
    // absent one gives no notice.
    const bool changed = selected ? m_selected.insert(row).second : m_selected.erase(row) != 0;
    if (changed) {
        on_selection_changed();
    }
}

// Replaces the set with a single notice. A row outside the grid empties the selection.
void GridSelectionStrategyMultiRowBase::select_only(int row) {
    if (m_selected.size() == 1 && *m_selected.begin() == row) {
        return;
    }
    const bool had_rows = !m_selected.empty();
    m_selected.clear();
    bool inserted = false;
    if (row >= 0 && row < get_row_count()) {
        m_selected.insert(row);
        inserted = true;
    }
    if (had_rows || inserted) {
        on_selection_changed();
    }
}

// Expects `from` not to exceed `to`, and clips both to the grid.
void GridSelectionStrategyMultiRowBase::select_range(int from, int to) {
    const int count = get_row_count();
    if (count <= 0) {
        return;
    }
    const int first = std::max(from, 0);
    const int last = to < 0 ? 0 : std::min(to, count - 1);
    bool changed = false;
    // The set is ordered, so its first and last rows show whether anything lies outside the range.
    // Shrinking 1 to 5 to 2 to 3 clears and refills the set; growing 2 to 3 to 2 to 5 just adds
    // rows 4 and 5.
    if (!m_selected.empty() && (*m_selected.begin() < first || *m_selected.rbegin() > last)) {
        m_selected.clear();
        changed = true;
    }
    for (int row = first; row <= last; ++row) {
        // The insertion comes first in the expression so that it still runs once a change has been
        // noted.
        changed = m_selected.insert(row).second || changed;
    }
    if (changed) {
        on_selection_changed();
    }
}

// The topmost selected row stands for the set; the column is -1 because whole rows are selected.
GridCell GridSelectionStrategyMultiRowBase::get_current_cell() {
    return {-1, m_selected.empty() ? -1 : *m_selected.begin()};
}

bool GridSelectionStrategyMultiRowBase::on_key(Key key) {
    const int count = get_row_count();
    if (count <= 0 || (!is_up_key(key) && !is_down_key(key))) {
        return false;
    }
    int target = 0;
    // Moves from the edge of the set in the key's direction: from rows 2, 5 and 6, Up selects row
    // 1 and Down row 7. With nothing selected, Up takes the first row and Down the last.
    if (is_up_key(key)) {
        target = m_selected.empty() ? 0 : std::max(*m_selected.begin() - 1, 0);
    } else if (m_selected.empty()) {
        target = count - 1;
    } else {
        const int below = *m_selected.rbegin() + 1;
        target = below < count ? below : count - 1;
    }
    // Clearing and selecting each report a change, so a listener can see an empty selection in
    // between.
    clear_selection();
    set_row_selected(target, true);
    set_highlight(0, -1);
    ensure_row_visible(target);
    return true;
}

void GridSelectionStrategyMultiRowBase::on_rows_inserted(int after, int count) {
    // No selected row lies after the insertion, so there is nothing to shift or report.
    if (count <= 0 || m_selected.upper_bound(after) == m_selected.end()) {
        return;
    }
    // Rebuilt in a second set, as the elements of a std::set cannot be changed in place. With
    // after 2 and count 3, rows 1 and 4 become 1 and 7.
    std::set<int> moved(m_selected.begin(), m_selected.upper_bound(after));
    for (auto it = m_selected.upper_bound(after); it != m_selected.end(); ++it) {
        moved.insert(*it + count);
    }
    m_selected = std::move(moved);
    on_selection_changed();
}

void GridSelectionStrategyMultiRowBase::on_rows_removed(int after, int count) {
    if (count <= 0 || m_selected.upper_bound(after) == m_selected.end()) {
        return;
    }
    std::set<int> kept(m_selected.begin(), m_selected.upper_bound(after));
    // Rows inside the removed span are in neither part and so drop out: with after 2 and count 3,
    // rows 1, 4 and 6 become 1 and 3.
    for (auto it = m_selected.upper_bound(after + count); it != m_selected.end(); ++it) {
        kept.insert(*it - count);
    }
    m_selected = std::move(kept);
    on_selection_changed();
}

// ---- tap, drag and hold ----

void GridSelectionStrategyMultiRowCE::select(int, int row, Point, Point, Control*) {
    // Remembers where a later drag starts. A negative row here makes the next drag begin like a
    // fresh tap.
    m_anchor = row;
    select_only(row);
}

void GridSelectionStrategyMultiRowCE::select_range_to(int column, int row, Point cell_point, Point point,
                                                      Control* source) {
    if (m_anchor < 0) {
        select(column, row, cell_point, point, source);
        return;
    }
    // The anchor stays put during the drag, so the range can grow, shrink or turn round: anchor 5
    // dragged to row 2 selects 2 to 5.
    select_range(std::min(m_anchor, row), std::max(m_anchor, row));
}

void GridSelectionStrategyMultiRowCE::select_for_context(int, int row, Control*) {
    // Holding on a row that is already selected keeps the whole set, so a context menu can apply
    // to all of it. The anchor is not moved.
    if (row >= 0 && row < get_row_count() && !is_row_selected(row)) {
        select_only(row);
    }
}

}  // namespace skinner
