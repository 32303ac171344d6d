/*
 * Shows one of several pages at a time, with a scrollable header row that has a column for each
 * page. Which page is shown is recorded in the pages' own visibility flags: a page that turns
 * visible hides the others and then calls on_pages_changed, from which the header takes its
 * current column. Header taps, arrow keys and commands all work by showing a page. Pages add
 * themselves to the tab in their constructor and remove themselves in their destructor, so the tab
 * must outlive them.
 */
#include "skinner/controls/control_tab.h"

#include <algorithm>
#include <numeric>

#include "skinner/controls/grid_cell_event.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

// --- the base: pages by visibility

ControlTabBase::ControlTabBase(Container* container, const std::wstring& id, int kind)
    : ControlPanel(container, id, kind) {}

ControlTabBase::~ControlTabBase() = default;

// Goes by each page's own flag, so the answer holds while the whole tab is hidden. The first match
// wins, and -1 means that no page is on or there are none.
int ControlTabBase::visible_page_index() const {
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->own_visible()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ControlTabBase::show_page(ControlTabElement* page) {
    page->set_visible(true);
    page->set_focus();
}

void ControlTabBase::add_page(ControlTabElement* page) {
    m_pages.push_back(page);
    // Laid out before the page is shown, so that the header already has a width for the new column
    // when on_pages_changed scrolls to it.
    relayout();
    if (m_pages.size() == 1) {
        // The first page has to be shown here, or the tab would stay empty until someone chose it;
        // later pages start hidden and leave the choice alone.
        show_page(page);
    } else {
        page->set_visible(false);
    }
    // Needed for a page added hidden: on_visibility_changed reports to the tab only when a page is
    // on.
    on_pages_changed();
}

void ControlTabBase::remove_page(ControlTabElement* page) {
    // Taken out first, so the search below cannot find the leaving page. If that was the one
    // shown, no page is on and the first remaining one takes over.
    std::erase(m_pages, page);
    relayout();  // the header loses the page's column
    if (!m_pages.empty() && visible_page_index() < 0) {
        show_page(m_pages.front());
    }
    on_pages_changed();
    invalidate();
}

void ControlTabBase::select_previous() {
    const int shown = visible_page_index();
    // Excludes both the first page and the -1 of no page, so there is no wrapping round.
    if (shown > 0) {
        show_page(m_pages[static_cast<size_t>(shown - 1)]);
    }
}

void ControlTabBase::select_next() {
    const int shown = visible_page_index();
    // The test for -1 matters here: without it, shown + 1 would be 0 and the first page would
    // open.
    if (shown >= 0 && shown + 1 < static_cast<int>(m_pages.size())) {
        show_page(m_pages[static_cast<size_t>(shown + 1)]);
    }
}

// --- pages

ControlTabElement::ControlTabElement(ControlTabBase* tab, const std::wstring& id, int kind,
                                     Properties* properties)
    : ControlPanel(&tab->inner(), id, kind, properties), m_tab(tab) {
    m_caption = get_string_property(L"Text", L"");  // the getter translates it
    // Must follow the caption, because adding the page lays out the tab, which measures captions
    // for the column widths. A class derived from this one is not yet constructed at this point,
    // so its overrides do not run for the calls made here.
    m_tab->add_page(this);
}

ControlTabElement::~ControlTabElement() {
    m_tab->remove_page(this);
}

void ControlTabElement::on_visibility_changed(bool visible) {
    ControlPanel::on_visibility_changed(visible);
    // By its own flag, not what shows: a page chosen while the tab is hidden is the one page on when
    // the tab shows again.
    if (own_visible()) {
        // The others go off before the tab is told. visible_page_index returns the first page that
        // is on, so with pages 0 and 2 both on the header would jump back to 0. A page turned off
        // here fails the own_visible test, which ends the chain.
        for (ControlTabElement* other : m_tab->get_pages()) {
            if (other != this) {
                other->set_visible(false);
            }
        }
        m_tab->on_pages_changed();
        invalidate();
    }
}

bool ControlTabElement::on_key_down(Key key) {
    // The panel gets the key first; the arrows change pages only when it has no use for them.
    if (ControlPanel::on_key_down(key)) {
        return true;
    }
    if (key == KEY_LEFT) {
        m_tab->select_previous();
        // Taken even at the first page, where nothing changes, so the key does not go on to
        // another control.
        return true;
    }
    if (key == KEY_RIGHT) {
        m_tab->select_next();
        return true;
    }
    return false;
}

void ControlTabElement::refresh_properties() {
    ControlPanel::refresh_properties();
    m_caption = get_string_property(L"Text", L"");  // the getter translates it
}

// --- the header row

ControlTab::Grid::Grid(ControlTab* tab, Container* container, const std::wstring& kind_name)
    : Control(container, kind_name, 1), m_tab(tab) {
    read_properties();
}

void ControlTab::Grid::refresh_properties() {
    read_common_properties();
    read_properties();
}

void ControlTab::Grid::read_properties() {
    m_background = get_picture_property(L"Normal", Picture());
    // The order matters: each style is read before the ones that name it as their base. Both
    // single states build on the normal style, and the selected and highlighted one on the
    // selected style.
    m_styles[0] = Style(*this, L"ItemNormal");
    m_styles[1] = Style(*this, L"ItemSelection", &m_styles[0]);
    m_styles[2] = Style(*this, L"ItemHighlight", &m_styles[0]);
    m_styles[3] = Style(*this, L"ItemSelectionHighlight", &m_styles[1]);
}

const Style& ControlTab::Grid::get_item_style(bool selected, bool highlighted) const {
    // Selected counts 1 and highlighted 2, so both together give entry 3; read_properties fills
    // the array in this order.
    return m_styles[(selected ? 1 : 0) + (highlighted ? 2 : 0)];
}

int ControlTab::Grid::get_column_count() const {
    return static_cast<int>(m_tab->get_pages().size());
}

// The columns are counted from the pages but the widths come from the last layout, so the two can
// differ for a moment; a column without a width counts as 0.
int ControlTab::Grid::get_column_width(int column) const {
    return column >= 0 && column < static_cast<int>(m_widths.size()) ? m_widths[static_cast<size_t>(column)]
                                                                     : 0;
}

void ControlTab::Grid::set_column_widths(std::vector<int> widths) {
    m_widths = std::move(widths);
    // Set again to clamp it, since narrower or fewer columns may leave the old offset past the
    // end.
    set_scroll(m_scroll);
    invalidate();
}

// In content pixels, before scrolling. Passing the column count gives the total width, which
// set_scroll relies on.
int ControlTab::Grid::column_left(int column) const {
    int left = 0;
    for (int i = 0; i < column; ++i) {
        left += get_column_width(i);
    }
    return left;
}

void ControlTab::Grid::set_scroll(int scroll) {
    const int total = column_left(get_column_count());
    // With 300 pixels of columns in a header of 200 the offset stays within 0 to 100; columns that
    // all fit give 0.
    m_scroll = std::clamp(scroll, 0, std::max(0, total - get_size().x));
    invalidate();
}

void ControlTab::Grid::scroll_column_into_view(int column) {
    if (column < 0) {
        return;
    }
    const int left = column_left(column);
    const int right = left + get_column_width(column);
    // Scrolls no further than needed. In a header of 200 at offset 0, a column from 180 to 260
    // gives offset 60, which brings its right edge to the header's.
    if (left < m_scroll) {
        set_scroll(left);
    } else if (right > m_scroll + get_size().x) {
        set_scroll(right - get_size().x);
    }
}

void ControlTab::Grid::set_current_column(int column) {
    if (column == m_current) {
        return;
    }
    // Stored before the page is shown. Showing it leads back here through on_pages_changed with
    // the same column, and the test above ends the round.
    m_current = column;
    invalidate();
    const auto& pages = m_tab->get_pages();
    if (column >= 0 && column < static_cast<int>(pages.size())) {
        pages[static_cast<size_t>(column)]->set_visible(true);
    }
}

int ControlTab::Grid::column_at(Point p) const {
    if (!hit_test(p)) {
        return -1;
    }
    // From screen to content pixels, the reverse of the offset paint applies to its columns.
    const int x = p.x - get_position().x + m_scroll;
    int left = 0;
    for (int i = 0; i < get_column_count(); ++i) {
        left += get_column_width(i);
        // A column owns its left edge but not its right one, so a point on a border belongs to the
        // next column and one past the last column gives -1.
        if (x < left) {
            return i;
        }
    }
    return -1;
}

void ControlTab::Grid::paint(Canvas& canvas, Point clip_origin, Point clip_size) {
    const Point position = get_position();
    const Point size = get_size();
    // Scrolled columns start left of the header or run past its right edge; the clip keeps them
    // off the scroll buttons and neighbours. It must be popped before the base paints.
    canvas.push_clip(position, size);
    m_background.draw(canvas, position, size);
    const auto& pages = m_tab->get_pages();
    int x = position.x - m_scroll;
    for (int i = 0; i < get_column_count(); ++i) {
        const int w = get_column_width(i);
        const Style& style = get_item_style(i == m_current, i == m_hover);
        style.picture.draw(canvas, {x, position.y}, {w, size.y});
        style.font.draw_text(canvas, style.text_colour(), pages[static_cast<size_t>(i)]->get_caption(),
                             {x, position.y}, {w, size.y}, HAlignment::Center, VAlignment::VCenter);
        x += w;
    }
    canvas.pop_clip();
    Control::paint(canvas, clip_origin, clip_size);
}

void ControlTab::Grid::on_mouse_move(Point p) {
    const int column = column_at(p);
    // Repaints only when the pen crosses into another column, not on each move.
    if (column != m_hover) {
        m_hover = column;
        invalidate();
    }
}

void ControlTab::Grid::on_mouse_leave(Control*) {
    if (m_hover != -1) {
        m_hover = -1;
        invalidate();
    }
}

void ControlTab::Grid::on_left_down(Point p, bool) {
    m_pressed = column_at(p);
}

void ControlTab::Grid::on_left_up(Point p, bool flag) {
    const int pressed = m_pressed;
    // Cleared before anything else, so a release that does not count leaves no old press behind.
    m_pressed = -1;
    // A tap counts only when pen down and pen up fall on the same column; sliding off cancels it.
    if (pressed < 0 || column_at(p) != pressed) {
        return;
    }
    // Comes before on_item_click, where the tab reads the current column to give its page the
    // focus.
    set_current_column(pressed);
    GridCellEvent cell;
    cell.column = pressed;
    cell.row = 0;
    cell.point = p;
    cell.cell_point = {p.x - get_position().x + m_scroll - column_left(pressed), p.y - get_position().y};
    cell.double_tap = flag;
    on_item_click(this, cell);
}

// --- the tab

ControlTab::ControlTab(Container* container, const std::wstring& id, int kind)
    : ControlTabBase(container, id, kind),
      m_header(this, &inner(), get_string_property(L"KindGrid", L"")),
      m_left(&inner(), get_string_property(L"KindMin", L""), 1),
      m_right(&inner(), get_string_property(L"KindMax", L""), 1) {
    m_header.set_z_order(0);
    m_left.set_z_order(1);
    m_right.set_z_order(1);
    m_left.set_want_focus(false);
    m_right.set_want_focus(false);
    m_header.set_want_focus(false);  // the pages take the focus; the header only switches them
    read_properties();
    set_header_visible(!is_smartphone());
    // set_header_visible lays out only when the state changes, so the first layout is asked for
    // here.
    relayout();
}

ControlTab::~ControlTab() = default;

void ControlTab::refresh_properties() {
    ControlPanel::refresh_properties();
    read_properties();
    relayout();
}

void ControlTab::read_properties() {
    m_header_height = get_scaled_integer_property(L"HeaderHeight", 0);
    m_button_width = get_scaled_integer_property(L"ButtonWidth", 0);
    m_text_border = get_scaled_integer_property(L"TextBorder", 0);
    m_bottom = get_string_property(L"Orientation", L"") == L"BOTTOM";
}

void ControlTab::set_header_visible(bool shown) {
    if (shown == m_header_shown) {
        return;
    }
    m_header_shown = shown;
    m_header.set_visible(shown);
    m_left.set_visible(shown);
    m_right.set_visible(shown);
    relayout();
}

void ControlTab::set_rect(Point position, Point size) {
    const auto& pages = get_pages();
    set_rect_without_layout(position, size);
    if (!m_header_shown) {
        // Zero widths leave no column to hit or draw, and each page gets the full rectangle.
        m_header.set_column_widths(std::vector<int>(pages.size(), 0));
        for (ControlTabElement* page : pages) {
            page->set_rect(position, size);
        }
        return;
    }
    const int h = m_header_height;
    const int header_y = m_bottom ? position.y + size.y - h : position.y;
    const Point page_origin{position.x, m_bottom ? position.y : position.y + h};
    for (ControlTabElement* page : pages) {
        page->set_rect(page_origin, {size.x, size.y - h});
    }
    std::vector<int> widths;
    for (ControlTabElement* page : pages) {
        int widest = 0;
        // Measured in all four styles and the widest taken, so a column keeps its width when it is
        // selected or highlighted. A widest text of 40 with a border of 5 gives 50.
        for (int state = 0; state < 4; ++state) {
            const Style& style = m_header.get_item_style(state & 1, state & 2);
            widest = std::max(widest, style.font.get_text_extent(page->get_caption()).x);
        }
        widths.push_back(widest + 2 * m_text_border);
    }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // The scroll buttons take room only when the columns do not fit. In a width of 200 with
    // buttons of 20 and columns of 260, the header gets 160 and the buttons start at 160 and 180;
    // otherwise b is 0 and the header has the full width.
    const int b = total > size.x ? m_button_width : 0;
    m_left.set_rect({position.x + size.x - 2 * b, header_y}, {b, h});
    m_right.set_rect({position.x + size.x - b, header_y}, {b, h});
    m_header.set_rect({position.x, header_y}, {size.x - 2 * b, h});
    // After the header's rectangle, because the scroll offset is clamped against the header's new
    // width.
    m_header.set_column_widths(std::move(widths));
}

void ControlTab::on_click(Control* source, const ButtonEvent& event) {
    if (source == &m_left) {
        // Moves by half the header, so some of the columns seen before stay in view; set_scroll
        // stops at the ends.
        m_header.set_scroll(m_header.get_scroll() - m_header.get_size().x / 2);
    } else if (source == &m_right) {
        m_header.set_scroll(m_header.get_scroll() + m_header.get_size().x / 2);
    } else {
        ControlTabBase::on_click(source, event);
    }
}

void ControlTab::on_item_click(Control* source, const GridCellEvent& cell) {
    if (source == &m_header) {
        const int column = m_header.get_current_column();
        const auto& pages = get_pages();
        if (column >= 0 && column < static_cast<int>(pages.size())) {
            // Tapping the column that is already current changes no page but still brings the
            // focus back to it.
            pages[static_cast<size_t>(column)]->set_focus();
        }
    }
    ControlTabBase::on_item_click(source, cell);
}

void ControlTab::on_command(const std::wstring& command) {
    for (ControlTabElement* page : get_pages()) {
        // A page's id works as a command that shows it, without moving the focus; other commands
        // go on to the base.
        if (page->get_id() == command) {
            page->set_visible(true);
            return;
        }
    }
    ControlTabBase::on_command(command);
}

void ControlTab::on_init_menu(MenuItem& item) {
    for (ControlTabElement* page : get_pages()) {
        // Carries the page's id, the same text on_command compares with, and the tick marks the
        // page that is on.
        MenuItem entry(page->get_id(), page->get_caption());
        entry.checked = page->own_visible();
        item.children.push_back(entry);
    }
}

void ControlTab::on_pages_changed() {
    const int shown = visible_page_index();
    // The column is set before the header scrolls to it. With no page on, both calls get -1: the
    // first clears the selection and the second does nothing.
    m_header.set_current_column(shown);
    m_header.scroll_column_into_view(shown);
    m_header.refresh();
}

}  // namespace skinner
