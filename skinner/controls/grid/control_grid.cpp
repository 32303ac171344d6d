/*
 * Shows rows of cells in a scrolling panel and turns pen and key input into selection, clicks,
 * context menus and in-place editing. set_rect turns the column widths into the running edges in
 * m_edges, which painting, locating the pen and placing the edit control read, so a change in rows
 * or columns needs refresh. The inner Painter draws the visible cells and receives the pen; it
 * asks locate for the cell under a point and calls the grid's handlers. Keys go to the grid, which
 * passes them on to the inner container while an edit is open.
 */
#include "skinner/controls/grid/control_grid.h"

#include <algorithm>

#include "foundation/fatal.h"
#include "foundation/log.h"
#include "skinner/draw/canvas.h"

namespace skinner {

namespace {

// How long the action key must be held before the current cell's context menu opens.
constexpr double kHoldSeconds = 0.5;
constexpr int kWheelRows = 3;

}  // namespace

// ---- the grid ----

ControlGrid::ControlGrid(Container* container, const std::wstring& id, int kind)
    : ControlPanelAutoScroll(container, id, kind), m_hold_timer(*this), m_painter(*this) {
    read_grid_properties();
}

ControlGrid::~ControlGrid() = default;

void ControlGrid::read_grid_properties() {
    m_row_height = get_scaled_integer_property(L"ItemHeight", 40);
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    // BorderMin has to be read first, as it is the default here.
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    // The order matters, since each later style is given the address of an earlier one. The index
    // is 1 for selected plus 2 for highlighted, as get_item_style computes it, so both together
    // give 3.
    m_item_styles[0] = Style(*this, L"ItemNormal");
    m_item_styles[1] = Style(*this, L"ItemSelection", &m_item_styles[0]);
    m_item_styles[2] = Style(*this, L"ItemHighlight", &m_item_styles[0]);
    m_item_styles[3] = Style(*this, L"ItemSelectionHighlight", &m_item_styles[1]);
    m_header_style = Style(*this, L"HeaderNormal", &m_item_styles[0]);
    m_normal = get_picture_property(L"Normal", Picture());
    m_highlighted = get_picture_property(L"Highlighted", m_normal);
    m_disabled = get_picture_property(L"Disabled", m_normal);
    m_painter.set_gestures_flag(Control::wants_gestures({0, 0}));
}

void ControlGrid::refresh_properties() {
    ControlPanelAutoScroll::refresh_properties();
    read_grid_properties();
}

int ControlGrid::get_row_height(int) {
    return m_row_height;
}

// A negative width is a weight and not a number of pixels, so by default the columns share the
// free width equally.
int ControlGrid::get_column_width(int) {
    return -1;
}

int ControlGrid::row_pitch() {
    // A skin's "ItemHeight" of 0 or less would divide the pen's rows by nothing.
    return std::max(1, get_row_height(0));
}

const Style& ControlGrid::get_item_style(bool selected, bool highlighted) const {
    return m_item_styles[(selected ? 1 : 0) + (highlighted ? 2 : 0)];
}

void ControlGrid::on_cell_click(const GridCellEvent& event) {
    on_item_click(this, event);
}

void ControlGrid::on_cell_context_menu(const GridCellEvent& event) {
    on_item_context_menu(this, event);
}

// Header taps leave through the empty-click handler, with the column as their only detail.
void ControlGrid::on_header_click(const GridHeaderEvent& event) {
    on_empty_click(this, event.column);
}

void ControlGrid::on_header_context_menu(const GridHeaderEvent& event) {
    on_empty_context_menu(this, event.column);
}

void ControlGrid::on_inplace_edit_end(const InplaceEditEvent& event) {
    on_inplace_edit_done(this, event);
}

// Passes the grid as the source to the overload that takes a Control, then repaints.
void ControlGrid::on_selection_changed() {
    on_selection_changed(this);
    invalidate();
}

void ControlGrid::on_highlight_changed() {
    on_highlight_changed(this);
    invalidate();
}

// Call this after rows or columns change: the edges and scroll ranges are computed in set_rect and
// not while painting.
void ControlGrid::refresh() {
    relayout();
    invalidate();
}

// ---- layout ----

void ControlGrid::set_rect(Point position, Point size) {
    set_rect_without_layout(position, size);
    const int rows = get_row_count();
    const int columns = std::max(0, get_column_count());
    const int row_height = get_row_height(0);
    const int header = get_header_height();

    std::vector<int> widths(static_cast<size_t>(columns));
    int fixed = 0;
    int weight = 0;
    int last_flexible = -1;
    for (int i = 0; i < columns; ++i) {
        const int w = get_column_width(i);
        widths[static_cast<size_t>(i)] = w;
        if (w >= 0) {
            fixed += w;
        } else {
            weight += w;
            last_flexible = i;
        }
    }
    // Flexible columns add nothing to the wanted width, so only fixed ones can ask for sideways
    // scrolling. A fixed width of 40, a header of 20 and 10 rows of 30 ask for 40 by 320.
    layout_view(&m_painter, position, size, {fixed, header + std::max(row_height, 0) * std::max(rows, 0)});
    const Point view = get_view_size();

    // Column i spans from edge i up to, but not including, edge i + 1, hence one edge more than
    // there are columns.
    m_edges.assign(static_cast<size_t>(columns) + 1, 0);
    const int free = std::max(view.x - fixed, 0);
    int remaining = free;
    int total = 0;
    for (int i = 0; i < columns; ++i) {
        const int w = widths[static_cast<size_t>(i)];
        if (w >= 0) {
            total += w;
        } else if (i == last_flexible) {
            total += remaining;
            remaining = 0;
        } else {
            // Both w and weight are negative here, so the share is positive and the divisor is not
            // zero. Widths 40, -1, -2 in a view of 100 leave 60 free: the second column gets 60 *
            // -1 / -3 = 20 and the last flexible one the remaining 40, which also absorbs
            // rounding. The edges become 0, 40, 60, 100.
            const int share = static_cast<int>(static_cast<long long>(free) * w / weight);
            total += share;
            remaining -= share;
        }
        m_edges[static_cast<size_t>(i) + 1] = total;
    }

    if (row_height > 0) {
        // The vertical bar counts rows and the horizontal one pixels. The page holds whole rows
        // only: a view of 100 with a header of 20 and rows of 30 gives 80 / 30 = 2.
        vertical_bar().set_range(0, std::max(rows, 0));
        vertical_bar().set_page(std::max((view.y - header) / row_height, 0));
        horizontal_bar().set_range(0, m_edges.back());
        horizontal_bar().set_page(std::max(view.x, 0));
    }
    place_scroll_bars();
    // An open edit control has to follow its cell whenever the layout changes.
    if (m_inplace_control != nullptr) {
        place_inplace_control();
    }
}

// Scrolls the edited cell into view first, because the offsets read below depend on it.
void ControlGrid::place_inplace_control() {
    ensure_column_visible(m_inplace_column);
    ensure_row_visible(m_inplace_row);
    const Point origin = get_view_origin();
    const Point view = get_view_size();
    const int column = std::clamp(m_inplace_column, 0, std::max(0, static_cast<int>(m_edges.size()) - 2));
    const bool has_column = m_edges.size() >= 2;
    const int left = has_column ? m_edges[static_cast<size_t>(column)] - get_horizontal_offset() : 0;
    const int cell_width =
        has_column ? m_edges[static_cast<size_t>(column) + 1] - m_edges[static_cast<size_t>(column)] : 0;
    const int row_height = get_row_height(0);
    const int top = get_header_height() + row_height * (m_inplace_row - get_first_visible_row());
    // The control is cut at the view's right and bottom edges: a cell 80 wide that starts at 50 in
    // a view of 100 gets a control 50 wide.
    const int width = cell_width < 0 ? 0 : std::min(cell_width, view.x - left);
    const int height = row_height < 0 ? 0 : std::min(row_height, view.y - top);
    m_inplace_control->set_rect({origin.x + left, origin.y + top}, {std::max(width, 0), std::max(height, 0)});
    m_inplace_control->set_visible(true);
}

// ---- scrolling ----

int ControlGrid::get_first_visible_row() const {
    return const_cast<ControlGrid*>(this)->vertical_bar().get_position_value();
}

void ControlGrid::set_first_visible_row(int row) {
    vertical_bar().set_position(row);
}

int ControlGrid::get_horizontal_offset() const {
    return const_cast<ControlGrid*>(this)->horizontal_bar().get_position_value();
}

void ControlGrid::set_horizontal_offset(int offset) {
    horizontal_bar().set_position(offset);
}

// Scrolls no further than needed. With first row 5 and a page of 5, row 12 makes row 8 the first,
// so rows 8 to 12 show.
void ControlGrid::ensure_row_visible(int row) {
    const int first = get_first_visible_row();
    const int page = vertical_bar().get_page();
    if (row < first) {
        set_first_visible_row(row);
    } else if (row >= first + page) {
        set_first_visible_row(row - page + 1);
    }
}

void ControlGrid::ensure_column_visible(int column) {
    if (column < 0 || column + 1 >= static_cast<int>(m_edges.size())) {
        return;
    }
    const int left = m_edges[static_cast<size_t>(column)];
    const int right = m_edges[static_cast<size_t>(column) + 1];
    const int width = get_view_size().x;
    int offset = get_horizontal_offset();
    // A column from 150 to 200 in a view of 100 at offset 0 moves the offset to 100. One from 50
    // to 250 first gives 150, which the next test brings back to 50.
    if (right - offset > width) {
        offset = right - width;
    }
    if (left - offset < 0) {
        offset = left;  // the left edge wins when the column is wider than the view
    }
    set_horizontal_offset(offset);
}

void ControlGrid::on_scroll(Control* source) {
    // The painter reads both positions when it draws, so a repaint is enough and no layout is
    // needed.
    if (source == &vertical_bar() || source == &horizontal_bar()) {
        invalidate();
    }
    ControlPanelAutoScroll::on_scroll(source);
}

// ---- pen ----

ControlGrid::PenPlace ControlGrid::locate(Point p) {
    PenPlace place;
    const Point origin = m_painter.get_position();
    const Point size = m_painter.get_size();
    const int header = get_header_height();
    const int dy = p.y - origin.y;
    // Zone 0 is the header, 1 the rows and 2 above or below the painter; on_left_down casts this
    // number to PenState. The zone depends on the height alone, so a point beside the columns
    // still has one.
    place.zone = dy < 0 ? 2 : dy < header ? 0 : dy < size.y ? 1 : 2;

    const int dx = p.x - origin.x;
    if (dx >= 0) {
        // The edges are in content coordinates, so the scroll offset is added before comparing.
        const int x = dx + get_horizontal_offset();
        for (size_t i = 0; i + 1 < m_edges.size(); ++i) {
            if (m_edges[i] <= x && x < m_edges[i + 1]) {
                place.column = static_cast<int>(i);
                place.cell_point.x = x - m_edges[i];
                break;
            }
        }
    }

    const int pitch = row_pitch();
    const int first = get_first_visible_row();
    const int rows = get_row_count();
    const int below_header = dy - header;
    // A point above the rows counts as the first visible row, and the next line holds one below
    // the painter to the lowest row in view. This lets a drag that leaves the grid still name a
    // row.
    int row = below_header < 0 ? first : first + below_header / pitch;
    row = std::min(row, first + std::max(size.y - header - 1, 0) / pitch);
    row = std::max(row, 0);
    if (row < rows) {
        place.row = row;
        place.cell_point.y = below_header - pitch * (row - first);
    } else {
        // Below the last row the result is the row count, which is no row; on_left_up tests for it
        // before reporting a click.
        place.row = std::max(rows, 0);
    }
    return place;
}

// Runs after the base class has handled the press, so an edit that this press opened is judged by
// its own control and stays open if the point lies in it.
void ControlGrid::end_edit_outside(Point p) {
    if (m_inplace_control != nullptr && !m_inplace_control->hit_test(p)) {
        end_inplace_edit(true);
    }
}

void ControlGrid::on_left_down(Point p, bool flag) {
    ControlPanelAutoScroll::on_left_down(p, flag);
    end_edit_outside(p);
}

void ControlGrid::on_right_down(Point p, bool flag) {
    ControlPanelAutoScroll::on_right_down(p, flag);
    end_edit_outside(p);
}

void ControlGrid::on_middle_down(Point p, bool flag) {
    ControlPanelAutoScroll::on_middle_down(p, flag);
    end_edit_outside(p);
}

// ---- keys and the hold timer ----

bool ControlGrid::on_key_down(Key key) {
    // An open edit takes the keys before the action key, the menu key and on_key get a chance.
    if (m_inplace_control != nullptr) {
        if (key == KEY_ESCAPE) {
            end_inplace_edit(false);
            return true;
        }
        if (key == KEY_ENTER) {
            end_inplace_edit(true);
            return true;
        }
        return inner().on_keydown(key);
    }
    if (key == get_action_key()) {
        // Repeated key-downs while the key is held leave the running delay alone.
        if (!m_hold_timer.is_active()) {
            m_hold_timer.start(kHoldSeconds);
        }
        return false;  // the form's own Enter handling still runs
    }
    if (key == KEY_APPS) {
        open_current_context_menu();
        return true;
    }
    if (on_key(key)) {
        relayout();
        invalidate();
        return true;
    }
    return false;
}

bool ControlGrid::on_key_up(Key key) {
    // The timer is stopped before the edit test, so an edit opened while the key was down cannot
    // leave it running.
    if (key == get_action_key()) {
        m_hold_timer.stop();
    }
    if (m_inplace_control != nullptr) {
        return inner().on_keyup(key);
    }
    return false;
}

void ControlGrid::on_timer(liba::Timer&) {
    open_current_context_menu();
}

// Builds the event a pen would give at the middle of the visible part of the current cell. For a
// column from 50 to 150 in a view 120 wide, the visible width is 70 and the point lies at 50 + 35
// = 85 from the view's left.
void ControlGrid::open_current_context_menu() {
    const GridCell cell = get_current_cell();
    const Point origin = get_view_origin();
    const Point view = get_view_size();
    const int header = get_header_height();
    const int row_height = get_row_height(0);
    const bool has_column = cell.column >= 0 && cell.column + 1 < static_cast<int>(m_edges.size());

    int left = 0;
    int width = 0;
    if (has_column) {
        const int edge = m_edges[static_cast<size_t>(cell.column)] - get_horizontal_offset();
        left = std::clamp(edge, 0, std::max(view.x, 0));
        const int right =
            std::min(m_edges[static_cast<size_t>(cell.column) + 1] - get_horizontal_offset(), view.x);
        width = std::max(right - left, 0);
    }
    // A current row scrolled out of view is pulled back, so that the menu opens near the grid's
    // visible area.
    const int top = std::clamp(header + row_height * (cell.row - get_first_visible_row()), header,
                               std::max(view.y - header, header));
    const Point half{width / 2, row_height / 2};
    GridCellEvent event;
    event.column = cell.column;
    event.row = cell.row;
    event.cell_point = half;
    event.point = {origin.x + left + half.x, origin.y + top + half.y};
    // With no current column the menu opens a fifth of the way across the view; a negative row is
    // treated alike for the height.
    if (!has_column) {
        event.point.x = origin.x + view.x / 5;
    }
    if (cell.row < 0) {
        event.point.y = origin.y + view.y / 5 + row_height / 2;
    }
    on_cell_context_menu(event);
}

// ---- in-place editing ----

void ControlGrid::start_inplace_edit(Control* control, int column, int row) {
    // This comes before the null test, so passing a null control just commits the edit in
    // progress.
    end_inplace_edit(true);
    if (control == nullptr) {
        return;
    }
    if (control->get_container() != &inner()) {
        fatal(L"ControlGrid::start_inplace_edit",
              L"inplace_control->get_container() != get_panel_container()");
    }
    // These fields must be set before relayout, since set_rect places and shows the control only
    // when one is recorded. Focus comes last, when the control is visible.
    m_inplace_control = control;
    m_inplace_column = column;
    m_inplace_row = row;
    control->set_z_order(1);
    relayout();
    control->set_focus();
}

void ControlGrid::end_inplace_edit(bool commit) {
    if (m_inplace_control == nullptr) {
        return;
    }
    m_inplace_control->set_visible(false);
    inner().set_focus_control(nullptr);
    // The cell is copied and the fields cleared before the handler runs, so the handler sees no
    // open edit and may start another one.
    const InplaceEditEvent event{m_inplace_column, m_inplace_row, commit};
    m_inplace_control = nullptr;
    m_inplace_column = -1;
    m_inplace_row = -1;
    on_inplace_edit_end(event);
    invalidate();
}

void ControlGrid::on_focus_lost(Control* new_focus) {
    ControlPanelAutoScroll::on_focus_lost(new_focus);
    // Losing the focus keeps the edited value, while being disabled discards it.
    end_inplace_edit(true);
}

void ControlGrid::on_enabled_changed(bool effective) {
    ControlPanelAutoScroll::on_enabled_changed(effective);
    if (!effective) {
        end_inplace_edit(false);
    }
}

// ---- painting ----

const Picture& ControlGrid::state_picture() const {
    // Disabled wins over hovered.
    if (!is_enabled()) {
        return m_disabled;
    }
    return is_hovered() ? m_highlighted : m_normal;
}

void ControlGrid::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    state_picture().draw(canvas, get_position(), get_size());
    ControlPanelAutoScroll::paint(canvas, clip_origin, clip_size);
}

bool ControlGrid::hit_test(Point p) const {
    if (ControlPanelAutoScroll::hit_test(p)) {
        return true;
    }
    // Where the panel itself is not hit, a point inside the grid still counts if the background
    // picture is loaded and opaque there.
    const Picture& picture = state_picture();
    const PictureRep* rep = picture.get_rep();
    return Control::hit_test(p) && rep != nullptr && rep->is_loaded() &&
           !picture.is_transparent_at(p, get_position(), get_size());
}

// ---- the painter ----

ControlGrid::Painter::Painter(ControlGrid& grid) : Control(&grid.inner(), L"", 2), m_grid(grid) {
    // Keys are handled by the grid's on_key_down, so its painter takes no focus.
    set_want_focus(false);
}

void ControlGrid::Painter::paint(Canvas& canvas, Point, Point) {
    const Point origin = get_position();
    const Point size = get_size();
    const int columns = std::max(0, m_grid.get_column_count());
    if (static_cast<int>(m_grid.m_edges.size()) != columns + 1) {
        // A forgotten refresh after the columns changed: lay out again rather than end the program.
        os::log() << L"Number of items in grid " << m_grid.get_id()
                  << L" had changed, but no refresh was called\n";
        m_grid.relayout();
    }
    canvas.push_clip(origin, size);
    const int rows = m_grid.get_row_count();
    const int header = m_grid.get_header_height();
    const int row_height = m_grid.row_pitch();
    const int offset = m_grid.get_horizontal_offset();
    const std::vector<int>& edges = m_grid.m_edges;
    for (int i = 0; i < columns; ++i) {
        m_grid.paint_header_cell(i, canvas, {origin.x + edges[static_cast<size_t>(i)] - offset, origin.y},
                                 {edges[static_cast<size_t>(i) + 1] - edges[static_cast<size_t>(i)], header});
    }
    // A row that fits only in part is still drawn and cut by the clip. With a height of 100, a
    // header of 20 and rows of 30, rows start at 20, 50 and 80, one more than the scroll page
    // counts.
    for (int y = header, row = m_grid.get_first_visible_row(); row < rows && y < size.y;
         y += row_height, ++row) {
        for (int j = 0; j < columns; ++j) {
            m_grid.paint_cell(j, row, canvas,
                              {origin.x + edges[static_cast<size_t>(j)] - offset, origin.y + y},
                              {edges[static_cast<size_t>(j) + 1] - edges[static_cast<size_t>(j)], row_height},
                              m_grid.is_selected(j, row), m_grid.is_highlighted(j, row));
        }
    }
    canvas.pop_clip();
}

void ControlGrid::Painter::on_mouse_move(Point p) {
    const PenPlace place = m_grid.locate(p);
    if (place.zone == OnRows) {
        m_grid.set_highlight(place.column, place.row);
    } else {
        m_grid.set_highlight(-1, -1);
    }
    // A drag begun on the rows keeps extending the range outside them too, with the row that
    // locate has limited to the view.
    if (m_pen_state == OnRows) {
        m_grid.select_range_to(place.column, place.row, place.cell_point, p, this);
    }
}

void ControlGrid::Painter::on_mouse_leave(Control*) {
    m_grid.set_highlight(-1, -1);
}

void ControlGrid::Painter::on_left_down(Point p, bool double_tap) {
    const PenPlace place = m_grid.locate(p);
    // Returns before m_pen_state is set, so the release that follows is not taken for a cell
    // click. With an expander 16 wide, x 15 hits it and x 16 selects.
    if (place.column == 0 && place.cell_point.x < m_grid.get_expander_width(place.row)) {
        m_grid.on_expander_click({0, place.row, place.cell_point, p, double_tap});
        return;
    }
    m_pen_state = static_cast<PenState>(place.zone);
    if (place.zone == OnRows) {
        m_grid.select(place.column, place.row, place.cell_point, p, this);
    }
}

void ControlGrid::Painter::on_left_up(Point p, bool double_tap) {
    const PenState before = m_pen_state;
    // Cleared before the handlers run, so pen moves that arrive during them do not extend the
    // selection.
    m_pen_state = NotPressed;
    const PenPlace place = m_grid.locate(p);
    if (before == OnHeader && place.zone == OnHeader) {
        m_grid.on_header_click({place.column, place.cell_point, p, double_tap});
    } else if (before == OnRows) {
        // The end of a press on the rows is reported wherever the pen is lifted; the click needs a
        // release on an existing row, though not on the pressed one.
        m_grid.on_pen_up(place.column, place.row, place.cell_point, p, this);
        if (place.zone == OnRows && place.row < m_grid.get_row_count()) {
            m_grid.on_cell_click({place.column, place.row, place.cell_point, p, double_tap});
        }
    }
}

void ControlGrid::Painter::on_right_down(Point p, bool) {
    const PenPlace place = m_grid.locate(p);
    if (place.zone != OnRows ||
        (place.column == 0 && place.cell_point.x < m_grid.get_expander_width(place.row))) {
        return;
    }
    // on_right_up acts only when this is set, so a press on the expander opens no menu.
    m_holding = true;
    m_grid.select_for_context(place.column, place.row, this);
}

void ControlGrid::Painter::on_right_up(Point p, bool) {
    if (!m_holding) {
        return;
    }
    m_holding = false;
    const PenPlace place = m_grid.locate(p);
    m_grid.on_hold_up(place.column, place.row, this);
    if (place.zone == OnHeader) {
        m_grid.on_header_context_menu({place.column, place.cell_point, p, false});
    } else if (place.zone == OnRows) {
        m_grid.on_cell_context_menu({place.column, place.row, place.cell_point, p, false});
    }
}

void ControlGrid::Painter::on_mouse_wheel(Point p, int delta) {
    // A positive delta scrolls up: from first row 10, a delta of 1 asks for row 7. The highlight
    // is then found again, because the rows have moved under a pen that has not.
    m_grid.set_first_visible_row(m_grid.get_first_visible_row() - kWheelRows * delta);
    const PenPlace place = m_grid.locate(p);
    if (place.zone == OnRows) {
        m_grid.set_highlight(place.column, place.row);
    } else {
        m_grid.set_highlight(-1, -1);
    }
}

}  // namespace skinner
