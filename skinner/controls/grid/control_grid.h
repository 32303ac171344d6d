#pragma once
// The scrolling grid of rows and columns behind every list and tree: an auto-scroll panel whose view is
// filled by a painter child that draws the header strip and the cells of the visible rows and turns pen
// input into cell events. Derived classes supply the data (row and column counts, cell painting, column
// widths, a header) and a selection mix-in (grid_selection_strategies.h); the grid answers the
// selection's host operations.
//
// Skin: "ItemHeight" (scaled, default 40), "BorderMin"/"BorderMax" (the view's insets and the cell
// painters' text insets), the styles "ItemNormal", "ItemSelection", "ItemHighlight",
// "ItemSelectionHighlight" and "HeaderNormal", the pictures "Normal", "Highlighted" and "Disabled"
// under the grid, and the auto-scroll panel's bars.
//
// Column widths: a negative width is a share of the free width of the view; the last flexible column
// takes what rounding leaves, so flexible columns exactly fill the view and never need the horizontal
// bar. After any change of the number of rows or columns the owner calls refresh.
//
// Holding the action key for half a second, or the Apps key, opens the context menu of the current
// cell; a tap-and-hold opens that of the cell under the pen. One cell can be edited in place by a
// control of the grid's inner container; Enter, focus loss and a tap outside end the edit with commit,
// Escape and disabling without. UI thread only.
#include <string>
#include <vector>

#include "foundation/timer.h"
#include "skinner/controls/control_panel_auto_scroll.h"
#include "skinner/controls/grid/grid_cell_event.h"
#include "skinner/controls/grid/grid_selection_strategy.h"
#include "skinner/controls/style.h"

namespace skinner {

class ControlGrid : public ControlPanelAutoScroll,
                    public virtual GridSelectionStrategy,
                    public liba::Timer::Listener {
  public:
    // Paints the header strip and the visible rows; turns the pen into cell events.
    class Painter : public Control {
      public:
        enum PenState { OnHeader = 0, OnRows = 1, NotPressed = 2 };
        explicit Painter(ControlGrid& grid);

        void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
        void on_mouse_move(Point p) override;
        void on_mouse_leave(Control* new_hover) override;
        void on_left_down(Point p, bool double_tap) override;
        void on_left_up(Point p, bool double_tap) override;
        void on_right_down(Point p, bool flag) override;
        void on_right_up(Point p, bool flag) override;
        void on_mouse_wheel(Point p, int delta) override;
        void set_gestures_flag(bool gestures) { set_gestures(gestures); }

      private:
        ControlGrid& m_grid;
        PenState m_pen_state = NotPressed;
        bool m_holding = false;
    };

    // Where a pen point lies: zone (0 header, 1 rows, 2 outside), cell and the point in the cell.
    struct PenPlace {
        int zone = 2;
        int column = -1;
        int row = -1;
        Point cell_point;
    };

    ControlGrid(Container* container, const std::wstring& id, int kind = 0);
    ~ControlGrid() override;

    // Data of derived classes.
    virtual int get_row_height(int row);
    virtual int get_header_height() { return 0; }
    virtual int get_column_width(int column);
    virtual void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                            bool highlighted) = 0;
    virtual void paint_header_cell(int, Canvas&, Point, Point) {}
    virtual void on_cell_click(const GridCellEvent& event);
    virtual void on_cell_context_menu(const GridCellEvent& event);
    virtual void on_header_click(const GridHeaderEvent& event);
    virtual void on_header_context_menu(const GridHeaderEvent& event);
    virtual void on_inplace_edit_end(const InplaceEditEvent& event);
    virtual void on_expander_click(const GridCellEvent&) {}
    virtual int get_expander_width(int) { return 0; }
    virtual const Style& get_item_style(bool selected, bool highlighted) const;
    const Style& get_header_style() const { return m_header_style; }

    // Re-applies the rectangle (columns, scroll ranges, the editor's place) and repaints.
    void refresh();
    void ensure_row_visible(int row) override;
    void ensure_column_visible(int column) override;
    void set_first_visible_row(int row);
    int get_first_visible_row() const;
    int get_horizontal_offset() const;
    void set_horizontal_offset(int offset);
    // Ends a running edit with commit, then edits the cell with `control` (a child of the inner
    // container), placed over the visible part of the cell and focused.
    void start_inplace_edit(Control* control, int column, int row);
    void end_inplace_edit(bool commit);
    Control* get_inplace_control() const { return m_inplace_control; }
    // Opens the context menu of the current cell (Apps key, action key held).
    void open_current_context_menu();

    const std::vector<int>& get_column_edges() const { return m_edges; }
    Point get_border_min() const { return m_border_min; }
    Point get_border_max() const { return m_border_max; }
    Painter& get_painter() { return m_painter; }
    bool is_hold_timer_running() const { return m_hold_timer.is_active(); }
    // The row height used for row arithmetic: never below one pixel.
    int row_pitch();
    PenPlace locate(Point p);

    // Host operations of the selection.
    void on_selection_changed() override;
    void on_highlight_changed() override;
    using ControlPanelAutoScroll::on_highlight_changed;
    using ControlPanelAutoScroll::on_selection_changed;

    // Control.
    void on_scroll(Control* source) override;
    void on_focus_lost(Control* new_focus) override;
    void on_enabled_changed(bool effective) override;
    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    bool hit_test(Point p) const override;
    void on_left_down(Point p, bool flag) override;
    void on_right_down(Point p, bool flag) override;
    void on_middle_down(Point p, bool flag) override;
    bool on_key_down(Key key) override;
    bool on_key_up(Key key) override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;
    void on_timer(liba::Timer& timer) override;
    using ControlPanelAutoScroll::on_timer;

  private:
    void read_grid_properties();
    void place_inplace_control();
    void end_edit_outside(Point p);
    const Picture& state_picture() const;

    Picture m_normal;
    Picture m_highlighted;
    Picture m_disabled;
    int m_row_height = 40;
    Control* m_inplace_control = nullptr;
    std::vector<int> m_edges;
    int m_inplace_row = -1;
    int m_inplace_column = -1;
    liba::Timer m_hold_timer;
    Style m_item_styles[4];  // normal, selection, highlight, selection and highlight
    Style m_header_style;
    Painter m_painter;
    Point m_border_min;
    Point m_border_max;
};

}  // namespace skinner
