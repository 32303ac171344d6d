#pragma once
// The selection mix-ins of the grids: the pen-hover cell (the base of the others), one current row
// (lists, trees, drop-down lists), one current column (the tab header), and a set of rows selected the
// handheld's way (a tap selects one row, dragging after it selects the block between, tap-and-hold keeps
// a selection the row belongs to). Each reaches its grid only through GridSelectionStrategy.
// UI thread only.
#include <set>

#include "skinner/controls/grid/grid_selection_strategy.h"

namespace skinner {

class GridSelectionStrategyWithHighlight : public virtual GridSelectionStrategy {
  public:
    // Stores both; a change of either tells the host.
    void set_highlight(int column, int row) override;
    // Compares the row (the column-wise mix-in compares the column).
    bool is_highlighted(int column, int row) override;
    int get_highlight_column() override { return m_highlight_column; }
    int get_highlight_row() override { return m_highlight_row; }

  private:
    int m_highlight_row = -1;
    int m_highlight_column = -1;
};

class GridSelectionStrategySingleRow : public GridSelectionStrategyWithHighlight {
  public:
    // A change tells the host and scrolls an existing row into view; -1 clears the selection.
    void set_current_row(int row);
    int get_current_row() const { return m_current_row; }

    bool is_selected(int column, int row) override;
    void select(int column, int row, Point cell_point, Point point, Control* source) override;
    void select_range_to(int column, int row, Point cell_point, Point point, Control* source) override;
    void on_pen_up(int, int, Point, Point, Control*) override {}
    void select_for_context(int column, int row, Control* source) override;
    void on_hold_up(int, int, Control*) override {}
    void on_rows_inserted(int after, int count) override;
    void on_rows_removed(int after, int count) override;
    GridCell get_current_cell() override { return {-1, m_current_row}; }
    // Up at row 0 and down at the last row are left to the form.
    bool on_key(Key key) override;

  private:
    void select_existing_row(int row);

    int m_current_row = -1;
};

class GridSelectionStrategySingleColumn : public GridSelectionStrategyWithHighlight {
  public:
    // A change tells the host; no scrolling.
    void set_current_column(int column);
    int get_current_column() const { return m_current_column; }

    bool is_selected(int column, int row) override;
    bool is_highlighted(int column, int row) override;
    void select(int column, int row, Point cell_point, Point point, Control* source) override;
    void select_range_to(int column, int row, Point cell_point, Point point, Control* source) override;
    void on_pen_up(int, int, Point, Point, Control*) override {}
    void select_for_context(int column, int row, Control* source) override;
    void on_hold_up(int, int, Control*) override {}
    void on_rows_inserted(int, int) override {}
    void on_rows_removed(int, int) override {}
    GridCell get_current_cell() override { return {m_current_column, -1}; }
    // Left, right, home and end; handled also when the column stays.
    bool on_key(Key key) override;

  private:
    void select_existing_column(int column);

    int m_current_column = -1;
};

class GridSelectionStrategyMultiRowBase : public GridSelectionStrategyWithHighlight {
  public:
    const std::set<int>& get_selected_rows() const { return m_selected; }
    void clear_selection();
    bool is_row_selected(int row) const { return m_selected.count(row) != 0; }
    // Rows outside the grid are ignored.
    void set_row_selected(int row, bool selected);
    // Exactly `row` selected (nothing when it is outside the grid), one notification at most.
    void select_only(int row);
    // Exactly the rows from ... to (cut to the grid) selected, one notification at most.
    void select_range(int from, int to);

    bool is_selected(int column, int row) override;
    void on_rows_inserted(int after, int count) override;
    void on_rows_removed(int after, int count) override;
    // The lowest selected row.
    GridCell get_current_cell() override;
    // Up and down (and the page keys) select the row next to the selection.
    bool on_key(Key key) override;

  private:
    std::set<int> m_selected;
};

class GridSelectionStrategyMultiRowCE : public GridSelectionStrategyMultiRowBase {
  public:
    // The tapped row becomes the anchor and the only selected row (none below the last row).
    void select(int column, int row, Point cell_point, Point point, Control* source) override;
    // The block between the anchor and the row under the pen.
    void select_range_to(int column, int row, Point cell_point, Point point, Control* source) override;
    void on_pen_up(int, int, Point, Point, Control*) override {}
    // A selected row keeps the whole selection; another row becomes the only one (anchor kept).
    void select_for_context(int column, int row, Control* source) override;
    void on_hold_up(int, int, Control*) override {}
    int get_anchor_row() const { return m_anchor; }

  private:
    int m_anchor = -1;  // no tap yet: a drag then acts as a tap
};

}  // namespace skinner
