/*
 * Draws a scrolling list of rows whose number and content come from a painter, which is asked for
 * the count whenever it is needed; the control itself tracks the first visible row, the current
 * row and the selection. Mouse and arrow keys both go through set_current_row, which selects one
 * row, scrolls to it and reports the change, while add_selected_row extends the selection. The
 * painter is held by bare pointer and has to outlive these calls.
 */
#include "app/settings/settings_row_list.h"

#include <algorithm>

#include "skinner/draw/canvas.h"
#include "skinner/forms/key.h"

SettingsRowList::SettingsRowList(skinner::Container* container, const std::wstring& id, Painter* painter)
    : skinner::Control(container, id), m_painter(painter) {
    read_properties();
}

void SettingsRowList::refresh_properties() {
    read_common_properties();
    read_properties();
}

void SettingsRowList::read_properties() {
    // A row height below one pixel would divide the pen's rows by nothing.
    m_row_height = std::max(1, get_scaled_integer_property(L"ItemHeight", 18));
    m_border_min = get_point_property(L"BorderMin", {0, 0});
    m_border_max = get_point_property(L"BorderMax", m_border_min);
    m_background = get_picture_property(L"Normal", skinner::Picture());
    // Order matters: the later styles are handed pointers to the earlier ones.
    m_styles[0] = skinner::Style(*this, L"ItemNormal");
    m_styles[1] = skinner::Style(*this, L"ItemSelection", &m_styles[0]);
    m_styles[2] = skinner::Style(*this, L"ItemHighlight", &m_styles[0]);
    m_styles[3] = skinner::Style(*this, L"ItemSelectionHighlight", &m_styles[1]);
}

bool SettingsRowList::is_selected(int row) const {
    return std::binary_search(m_selected.begin(), m_selected.end(), row);
}

void SettingsRowList::set_current_row(int row) {
    m_current = row < m_painter->get_row_count() ? row : -1;
    m_selected.clear();
    if (m_current >= 0) {
        m_selected.push_back(m_current);
    }
    scroll_into_view(m_current);
    invalidate();
    on_selection_changed(this);
}

void SettingsRowList::add_selected_row(int row) {
    if (row < 0 || row >= m_painter->get_row_count() || is_selected(row)) {
        return;
    }
    // is_selected does a binary search, so the list must stay sorted: adding 7 to 2, 5, 9 inserts
    // it before the 9.
    m_selected.insert(std::upper_bound(m_selected.begin(), m_selected.end(), row), row);
    m_current = row;
    invalidate();
    on_selection_changed(this);
}

void SettingsRowList::clear_selection() {
    m_selected.clear();
    m_current = -1;
    invalidate();
    on_selection_changed(this);
}

int SettingsRowList::row_at(skinner::Point p) const {
    if (!hit_test(p)) {
        return -1;
    }
    // With 18-pixel rows and row 3 at the top, a point 40 pixels down gives 3 + 2 = row 5.
    const int row = m_first + (p.y - get_position().y) / m_row_height;
    return row < m_painter->get_row_count() ? row : -1;
}

// Scrolls no further than needed: with 5 visible rows from row 0, asking for row 7 makes the first
// row 7 - 5 + 1 = 3. The final clamp also pulls the view back when the list has become shorter.
void SettingsRowList::scroll_into_view(int row) {
    const int visible = std::max(1, get_size().y / m_row_height);
    if (row >= 0 && row < m_first) {
        m_first = row;
    } else if (row >= m_first + visible) {
        m_first = row - visible + 1;
    }
    m_first = std::clamp(m_first, 0, std::max(0, m_painter->get_row_count() - visible));
}

void SettingsRowList::paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) {
    const skinner::Point position = get_position();
    const skinner::Point size = get_size();
    canvas.push_clip(position, size);
    m_background.draw(canvas, position, size);
    const int count = m_painter->get_row_count();
    // The last row drawn may cross the lower edge; the clip set above trims it.
    for (int row = m_first, y = position.y; row < count && y < position.y + size.y;
         ++row, y += m_row_height) {
        const skinner::Style& style = m_styles[is_selected(row) ? 1 : 0];
        style.picture.draw(canvas, {position.x, y}, {size.x, m_row_height});
        m_painter->paint_row(row, canvas, {position.x, y}, {size.x, m_row_height}, style);
    }
    canvas.pop_clip();
    Control::paint(canvas, clip_origin, clip_size);
}

void SettingsRowList::on_left_down(skinner::Point p, bool) {
    set_focus();
    const int row = row_at(p);
    if (row >= 0) {
        set_current_row(row);
    }
}

bool SettingsRowList::on_key_down(skinner::Key key) {
    const int count = m_painter->get_row_count();
    if (count == 0 || (key != skinner::KEY_UP && key != skinner::KEY_DOWN)) {
        return false;
    }
    // With no current row (-1), both keys land on row 0. At either end the row stays put and no
    // change is reported, but the key still counts as handled.
    const int row = std::clamp(m_current + (key == skinner::KEY_UP ? -1 : 1), 0, count - 1);
    if (row != m_current) {
        set_current_row(row);
    }
    return true;
}
