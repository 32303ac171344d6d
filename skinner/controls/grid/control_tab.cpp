/*
 * Switches between pages of which one is shown at a time, by a header row of tabs or, when the
 * header is hidden, by a menu. The pages' own visibility flags are the only record of the current
 * page. A tab, an arrow key or a menu command merely turns a page on; that page then hides the
 * others and reports to the tab, which moves the header's current column to match. Adding or
 * removing a page lays the tab out again and ends with the same report.
 */
#include "skinner/controls/grid/control_tab.h"

#include <algorithm>
#include <numeric>

#include "skinner/controls/grid/grid_cell_event.h"
#include "skinner/draw/canvas.h"
#include "skinner/forms/platform.h"
#include "skinner/menus/menu_item.h"

namespace skinner {

// --- the base: pages by visibility

ControlTabBase::ControlTabBase(Container* container, const std::wstring& id, int kind)
    : ControlPanel(container, id, kind) {}

ControlTabBase::~ControlTabBase() = default;

// Searches the flags on each call, so there is no stored index to keep in step. The result is -1
// when there are no pages or none is on.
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

// The first page is shown and focused; later ones start hidden, so adding them leaves the current
// page alone.
void ControlTabBase::add_page(ControlTabElement* page) {
    m_pages.push_back(page);
    relayout();
    if (m_pages.size() == 1) {
        show_page(page);
    } else {
        page->set_visible(false);
    }
    on_pages_changed();
}

// Runs from the page's destructor, so the page leaves the list before anything walks it. If the
// shown page goes, no flag is left on and the first remaining page takes over; removing a hidden
// page changes nothing on view.
void ControlTabBase::remove_page(ControlTabElement* page) {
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
    if (shown > 0) {
        show_page(m_pages[static_cast<size_t>(shown - 1)]);
    }
}

void ControlTabBase::select_next() {
    const int shown = visible_page_index();
    // Without the test for 0, no shown page (-1) would pass as -1 + 1 = 0 and select the first
    // page. The last page does not wrap round.
    if (shown >= 0 && shown + 1 < static_cast<int>(m_pages.size())) {
        show_page(m_pages[static_cast<size_t>(shown + 1)]);
    }
}

// --- pages

ControlTabElement::ControlTabElement(ControlTabBase* tab, const std::wstring& id, int kind,
                                     Properties* properties)
    : ControlPanel(&tab->inner(), id, kind, properties), m_tab(tab) {
    // The caption must be set before add_page, whose layout measures it for the width of the tab.
    m_caption = get_string_property(L"Text", L"");  // the getter translates it
    m_tab->add_page(this);
}

ControlTabElement::~ControlTabElement() {
    // Calls into the tab, which must therefore still be alive when a page is destroyed.
    m_tab->remove_page(this);
}

void ControlTabElement::on_visibility_changed(bool visible) {
    ControlPanel::on_visibility_changed(visible);
    // By its own flag, not what shows: a page chosen while the tab is hidden is the one page on when
    // the tab shows again.
    if (own_visible()) {
        // Hiding the others brings them into this method too, but their own flag is then off, so
        // it goes no deeper. The report waits until they are hidden: with page 0 still on, turning
        // on page 2 would be reported as 0.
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
    // The panel gets the key first. Arrows it leaves are consumed even at the first or last page,
    // where nothing moves.
    if (ControlPanel::on_key_down(key)) {
        return true;
    }
    if (key == KEY_LEFT) {
        m_tab->select_previous();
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
    : ControlGrid(container, kind_name, 1), m_tab(tab) {
    relayout();
}

int ControlTab::Grid::get_column_count() {
    return static_cast<int>(m_tab->get_pages().size());
}

int ControlTab::Grid::get_row_height(int) {
    return get_size().y;
}

// The column count follows the page list at once, while the widths arrive with the tab's next
// set_rect. A column added in between has no width yet and counts as 0.
int ControlTab::Grid::get_column_width(int column) {
    return column >= 0 && column < static_cast<int>(m_widths.size()) ? m_widths[static_cast<size_t>(column)]
                                                                     : 0;
}

void ControlTab::Grid::set_column_widths(std::vector<int> widths) {
    m_widths = std::move(widths);
}

void ControlTab::Grid::paint_cell(int column, int, Canvas& canvas, Point origin, Point size, bool selected,
                                  bool highlighted) {
    const auto& pages = m_tab->get_pages();
    if (column < 0 || column >= static_cast<int>(pages.size())) {
        return;
    }
    const Style& style = get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    style.font.draw_text(canvas, style.text_colour(), pages[static_cast<size_t>(column)]->get_caption(),
                         origin, size, HAlignment::Center, VAlignment::VCenter);
}

// Only makes the page visible; moving the focus into it is left to the tab's on_item_click.
void ControlTab::Grid::on_selection_changed() {
    ControlGrid::on_selection_changed();
    const int column = get_current_column();
    const auto& pages = m_tab->get_pages();
    if (column >= 0 && column < static_cast<int>(pages.size())) {
        pages[static_cast<size_t>(column)]->set_visible(true);
    }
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
    // The sizes are read before the first layout that uses them. The closing relayout is needed
    // because set_header_visible returns early, without one, when the state does not change.
    read_properties();
    set_header_visible(!is_smartphone());
    relayout();
}

ControlTab::~ControlTab() {
    set_header_visible(true);  // the menu entry goes before the tab does
}

MenuItemList& ControlTab::menu_list() {
    return get_form()->get_menu_item_list();
}

void ControlTab::MenuEntry::get_menu_item(MenuItem& out) const {
    out = MenuItem(kTabMenuId, L"");
    out.listener = &m_tab;
}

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

// The header and the menu entry stand in for each other. The early return also keeps the entry
// from being added or removed twice.
void ControlTab::set_header_visible(bool shown) {
    if (shown == m_header_shown) {
        return;
    }
    m_header_shown = shown;
    m_header.set_visible(shown);
    m_left.set_visible(shown);
    m_right.set_visible(shown);
    if (shown) {
        menu_list().remove(&m_menu_entry);
    } else {
        menu_list().add(&m_menu_entry);
    }
    relayout();
}

// With a size of 300 by 200 and a header of 30, the pages are 170 high; they start at 30 under a
// top header, or at 0 with the header at 170 when it is at the bottom. Without a header they fill
// the whole rectangle.
void ControlTab::set_rect(Point position, Point size) {
    const auto& pages = get_pages();
    set_rect_without_layout(position, size);
    if (!m_header_shown) {
        m_header.set_column_widths(std::vector<int>(pages.size(), 0));
        m_header.refresh();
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
        // Takes the widest of the four state styles, so a tab keeps its width when selected or
        // highlighted. A widest text of 60 with a border of 8 gives 76.
        for (int state = 0; state < 4; ++state) {
            const Style& style = m_header.get_item_style(state & 1, state & 2);
            widest = std::max(widest, style.font.get_text_extent(page->get_caption()).x);
        }
        widths.push_back(widest + 2 * m_text_border);
    }
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    // The scroll buttons get room only when the tabs do not fit. Tabs of 350 in a width of 300
    // with buttons of 20 leave a header of 260 and put the buttons at 260 and 280; otherwise both
    // are zero wide.
    const int b = total > size.x ? m_button_width : 0;
    m_left.set_rect({position.x + size.x - 2 * b, header_y}, {b, h});
    m_right.set_rect({position.x + size.x - b, header_y}, {b, h});
    // The widths go in before the header's rectangle, because laying out the grid reads them.
    m_header.set_column_widths(std::move(widths));
    m_header.set_rect({position.x, header_y}, {size.x - 2 * b, h});
    m_header.invalidate();
}

// A button scrolls by half the header's visible width, so part of the tabs seen before stays in
// view.
void ControlTab::on_click(Control* source, const ButtonEvent& event) {
    if (source == &m_left) {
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
            pages[static_cast<size_t>(column)]->set_focus();
        }
    }
    ControlTabBase::on_item_click(source, cell);
}

// The commands are the page ids that on_init_menu puts into the menu. An id that matches no page
// goes on to the base.
void ControlTab::on_command(const std::wstring& command) {
    for (ControlTabElement* page : get_pages()) {
        if (page->get_id() == command) {
            page->set_visible(true);
            return;
        }
    }
    ControlTabBase::on_command(command);
}

void ControlTab::on_init_menu(MenuItem& item) {
    if (item.id != kTabMenuId) {
        ControlTabBase::on_init_menu(item);  // a menu of a control on a page
        return;
    }
    // The entries are built from the current pages, with the shown one checked, so nothing has to
    // update the menu when pages come or go.
    for (ControlTabElement* page : get_pages()) {
        MenuItem entry(page->get_id(), page->get_caption());
        entry.checked = page->own_visible();
        item.children.push_back(entry);
    }
}

// The refresh comes before the scrolling because the number of columns may have changed, and the
// scroll range with it. With no page shown, the header is given -1 as its current column.
void ControlTab::on_pages_changed() {
    const int shown = visible_page_index();
    m_header.set_current_column(shown);
    m_header.refresh();
    m_header.scroll_column_into_view(shown);
}

}  // namespace skinner
