#pragma once
// What is selected in a grid-like control, apart from how the grid looks. The grid (the host) answers
// the row and column counts, the change notifications and the scroll-into-view requests; a selection
// mix-in answers the rest and reaches the host only through this interface. Grids and mix-ins inherit it
// virtually, so a grid object that combines them holds one copy. UI thread only.
#include "skinner/draw/point.h"
#include "skinner/forms/key.h"

namespace skinner {

class Control;

// A cell of a grid; -1 in either place means none.
struct GridCell {
    int column = -1;
    int row = -1;
    bool operator==(const GridCell&) const = default;
};

class GridSelectionStrategy {
  public:
    virtual ~GridSelectionStrategy() = default;

    // Host operations.
    virtual int get_row_count() = 0;
    virtual int get_column_count() = 0;

    // Selection operations. The cell point is the pen relative to the cell's top-left corner, the
    // point the pen in form coordinates, the source the control that saw the pen.
    virtual bool is_selected(int column, int row) = 0;
    virtual void select(int column, int row, Point cell_point, Point point, Control* source) = 0;
    virtual void select_range_to(int column, int row, Point cell_point, Point point, Control* source) = 0;
    virtual void on_pen_up(int column, int row, Point cell_point, Point point, Control* source) = 0;
    virtual void select_for_context(int column, int row, Control* source) = 0;
    virtual void on_hold_up(int column, int row, Control* source) = 0;
    // `count` rows were inserted directly below row `after` (-1: at the top).
    virtual void on_rows_inserted(int after, int count) = 0;
    // Rows after + 1 ... after + count were removed.
    virtual void on_rows_removed(int after, int count) = 0;
    virtual void set_highlight(int column, int row) = 0;
    virtual bool is_highlighted(int column, int row) = 0;
    virtual int get_highlight_column() = 0;
    virtual int get_highlight_row() = 0;
    // The cell that keyboard actions and the context menu refer to.
    virtual GridCell get_current_cell() = 0;
    // Keyboard navigation; true when handled.
    virtual bool on_key(Key key) = 0;

    // Host notifications and scroll requests.
    virtual void on_selection_changed() = 0;
    virtual void on_highlight_changed() = 0;
    virtual void ensure_column_visible(int column) = 0;
    virtual void ensure_row_visible(int row) = 0;
};

}  // namespace skinner
