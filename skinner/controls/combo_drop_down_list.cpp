/*
 * Shows a combo box's items as a scrolling column and turns pen and key input into changes of the
 * model's selected index. Input handlers work out a row and pass it to move_to, which clamps it,
 * has set_current_row store and show it, and then notifies the listener. The list keeps only the
 * first visible, hovered and pressed rows itself, so the item count is asked of the model each
 * time it is needed.
 */
#include "skinner/controls/combo_drop_down_list.h"

#include <algorithm>

#include "skinner/controls/grid_cell_event.h"
#include "skinner/draw/canvas.h"

namespace skinner {

ComboDropDownList::ComboDropDownList(Container* container, const std::wstring& kind_name,
                                     ControlComboBoxGenericInterface* model)
    : Control(container, kind_name, 1), m_model(model) {
    read_properties();
}

void ComboDropDownList::refresh_properties() {
    read_common_properties();
    read_properties();
}

void ComboDropDownList::read_properties() {
    // A row height below one pixel would divide the pen's rows by nothing.
    m_row_height = std::max(1, get_scaled_integer_property(L"ItemHeight", 40));
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_indent = get_scaled_integer_property(L"Indent", 0);
    m_background = get_picture_property(L"Normal", Picture());
    // The third argument points to a style filled on an earlier line, so these four assignments
    // must stay in this order.
    m_styles[0] = Style(*this, L"ItemNormal");
    m_styles[1] = Style(*this, L"ItemSelection", &m_styles[0]);
    m_styles[2] = Style(*this, L"ItemHighlight", &m_styles[0]);
    m_styles[3] = Style(*this, L"ItemSelectionHighlight", &m_styles[1]);
}

const Style& ComboDropDownList::get_item_style(bool selected, bool highlighted) const {
    // The sum matches the order of m_styles: selected and highlighted gives 1 + 2 = 3, the
    // combined style.
    return m_styles[(selected ? 1 : 0) + (highlighted ? 2 : 0)];
}

int ComboDropDownList::get_visible_rows() const {
    return std::max(1, get_size().y / m_row_height);
}

int ComboDropDownList::row_at(Point p) const {
    // Needed because integer division rounds towards zero: a point 10 pixels above the list would
    // give -10 / 40 = 0 and count as the first visible row.
    if (p.y < get_position().y) {
        return -1;
    }
    const int row = m_first + (p.y - get_position().y) / m_row_height;
    return row < m_model->get_item_count() ? row : -1;
}

void ComboDropDownList::scroll_into_view(int row) {
    if (row < 0) {
        return;
    }
    if (row < m_first) {
        m_first = row;
    } else if (row >= m_first + get_visible_rows()) {
        // Puts the row last in view: with 4 visible rows, row 6 gives 6 - 4 + 1 = 3, so rows 3 to
        // 6 show. The clamp below then keeps the list from scrolling past its end.
        m_first = row - get_visible_rows() + 1;
    }
    m_first = std::clamp(m_first, 0, std::max(0, m_model->get_item_count() - get_visible_rows()));
}

void ComboDropDownList::set_current_row(int row) {
    m_model->set_selected_index(row);
    scroll_into_view(row);
    invalidate();
}

void ComboDropDownList::move_to(int row) {
    const int count = m_model->get_item_count();
    if (count == 0) {
        return;
    }
    row = std::clamp(row, 0, count - 1);
    if (row == get_current_row()) {
        return;
    }
    set_current_row(row);
    on_selection_changed(this);
}

void ComboDropDownList::set_rect(Point position, Point size) {
    Control::set_rect(position, size);
    // A new height changes how many rows fit, so the current row may have dropped out of view.
    scroll_into_view(get_current_row());
}

void ComboDropDownList::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    const Point position = get_position();
    const Point size = get_size();
    canvas.push_clip(position, size);
    m_background.draw(canvas, position, size);
    const int count = m_model->get_item_count();
    // Also draws a last row that fits only in part, cut by the clip; get_visible_rows counts whole
    // rows only. At height 100 and row height 40 it draws three but counts two.
    for (int row = m_first, y = position.y; row < count && y < position.y + size.y;
         ++row, y += m_row_height) {
        m_model->paint_item(0, row, canvas, {position.x, y}, {size.x, m_row_height}, row == get_current_row(),
                            row == m_hover);
    }
    canvas.pop_clip();
    Control::paint(canvas, clip_origin, clip_size);
}

void ComboDropDownList::on_mouse_move(Point p) {
    const int row = hit_test(p) ? row_at(p) : -1;
    if (row != m_hover) {
        m_hover = row;
        invalidate();
    }
}

void ComboDropDownList::on_mouse_leave(Control*) {
    if (m_hover != -1) {
        m_hover = -1;
        invalidate();
    }
}

void ComboDropDownList::on_left_down(Point p, bool) {
    m_pressed = row_at(p);
    if (m_pressed >= 0) {
        move_to(m_pressed);
    }
}

void ComboDropDownList::on_left_up(Point p, bool flag) {
    const int pressed = m_pressed;
    m_pressed = -1;
    if (pressed >= 0 && hit_test(p) && row_at(p) == pressed) {
        GridCellEvent cell;
        cell.column = 0;
        cell.row = pressed;
        cell.point = p;
        // Makes the point relative to the cell: with the list at y 100, first row 2 and row height
        // 40, a tap at y 190 on row 4 gives 190 - 100 - 80 = 10.
        cell.cell_point = {p.x - get_position().x,
                           p.y - get_position().y - (pressed - m_first) * m_row_height};
        cell.double_tap = flag;
        on_item_click(this, cell);
    }
}

bool ComboDropDownList::on_key_down(Key key) {
    const int current = get_current_row();
    switch (key) {
        case KEY_UP:
            // With nothing selected the current row is -1, so Up starts at row 0. Moves past
            // either end are left to the clamp in move_to; at the edge the row stays the same and
            // no event is raised.
            move_to(current < 0 ? 0 : current - 1);
            return true;
        case KEY_DOWN:
            move_to(current + 1);
            return true;
        case KEY_PAGE_UP:
            move_to(current - get_visible_rows());
            return true;
        case KEY_PAGE_DOWN:
            move_to(current < 0 ? get_visible_rows() - 1 : current + get_visible_rows());
            return true;
        case KEY_HOME:
            move_to(0);
            return true;
        case KEY_END:
            move_to(m_model->get_item_count() - 1);
            return true;
        default:
            return false;
    }
}

}  // namespace skinner
