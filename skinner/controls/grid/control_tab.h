#pragma once
// Tabs: pages (ControlTabElement, each a panel with a caption "Text") of which one is shown, and a
// header row, a one-row grid with one column per page, as wide as its caption in the widest of the
// header's item fonts plus "TextBorder" on each side. When the captions do not fit, two scroll buttons
// (the KINDs "KindMin" and "KindMax", "ButtonWidth" wide) appear at the header's right end and scroll it
// by half its width. The header is "HeaderHeight" high, at the top, or at the bottom with "Orientation"
// "BOTTOM"; its look is the grid KIND "KindGrid" (its "Normal" picture under the columns, item styles
// "ItemNormal", "ItemSelection", "ItemHighlight", "ItemSelectionHighlight").
//
// Showing a page hides the others. The first page registered is shown and focused; a tap on a header
// column shows its page and focuses it; Left and Right that a page's children leave alone show the page
// before or after; destroying the shown page shows the first. Without a header (a Smartphone's) the
// pages fill the tab and the form's soft-key menu lists them, the shown one checked. UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/grid_selection_strategies.h"
#include "skinner/controls/style.h"
#include "skinner/forms/menu_item_list.h"

namespace skinner {

class ControlTabElement;

class ControlTabBase : public ControlPanel {
  public:
    ControlTabBase(Container* container, const std::wstring& id, int kind = 0);
    ~ControlTabBase() override;

    void add_page(ControlTabElement* page);
    void remove_page(ControlTabElement* page);
    void select_previous();
    void select_next();
    virtual void on_pages_changed() {}

    const std::vector<ControlTabElement*>& get_pages() const { return m_pages; }
    // The index of the first visible page, -1 when none is.
    int visible_page_index() const;

  private:
    void show_page(ControlTabElement* page);
    std::vector<ControlTabElement*> m_pages;
};

class ControlTabElement : public ControlPanel {
  public:
    ControlTabElement(ControlTabBase* tab, const std::wstring& id, int kind = 0,
                      Properties* properties = nullptr);
    ~ControlTabElement() override;

    std::wstring get_caption() const { return m_caption; }
    ControlTabBase* get_tab() const { return m_tab; }

    void on_visibility_changed(bool visible) override;
    bool on_key_down(Key key) override;
    void refresh_properties() override;

  private:
    ControlTabBase* m_tab;
    std::wstring m_caption;
};

class ControlTab : public ControlTabBase {
  public:
    // The header row: a one-row grid with one column per page and one current column (the shown page),
    // scrolled sideways; a tap on a column selects it.
    class Grid : public ControlGrid, public GridSelectionStrategySingleColumn {
      public:
        Grid(ControlTab* tab, Container* container, const std::wstring& kind_name);

        int get_row_count() override { return 1; }
        int get_column_count() override;
        // One row fills the header.
        int get_row_height(int row) override;
        int get_column_width(int column) override;
        void set_column_widths(std::vector<int> widths);
        void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                        bool highlighted) override;
        // A new current column shows its page.
        void on_selection_changed() override;
        using ControlGrid::on_selection_changed;

        int get_scroll() const { return get_horizontal_offset(); }
        // Kept between 0 and the columns' width less the header's.
        void set_scroll(int scroll) { set_horizontal_offset(scroll); }
        void scroll_column_into_view(int column) { ensure_column_visible(column); }

      private:
        ControlTab* m_tab;
        std::vector<int> m_widths;
    };

    ControlTab(Container* container, const std::wstring& id, int kind = 0);
    ~ControlTab() override;

    // Hidden, the pages fill the tab and the form's soft-key menu lists them ("#smartphone_tab#").
    void set_header_visible(bool shown);
    bool is_header_visible() const { return m_header_shown; }
    bool is_header_at_bottom() const { return m_bottom; }
    Grid& get_header() { return m_header; }
    ControlButton& get_scroll_left() { return m_left; }
    ControlButton& get_scroll_right() { return m_right; }
    // The tab's face in the form's menu-bar list: a sub-menu of the pages, before ordinary entries.
    MenuManager::Item& get_menu_entry() { return m_menu_entry; }

    void on_click(Control* source, const ButtonEvent& event) override;
    void on_item_click(Control* source, const GridCellEvent& cell) override;
    void on_command(const std::wstring& command) override;
    // For the tab's own entry: one child per page, the shown one checked.
    void on_init_menu(MenuItem& item) override;
    void on_pages_changed() override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    class MenuEntry : public MenuManager::Item {
      public:
        explicit MenuEntry(ControlTab& tab) : m_tab(tab) {}
        void get_menu_item(MenuItem& out) const override;
        bool is_submenu() const override { return true; }
        std::wstring get_command_id() const override { return kTabMenuId; }
        int get_z_order() const override { return -10; }

      private:
        ControlTab& m_tab;
    };
    static constexpr const wchar_t* kTabMenuId = L"#smartphone_tab#";

    void read_properties();
    MenuItemList& menu_list();

    Grid m_header;
    ControlButton m_left;
    ControlButton m_right;
    MenuEntry m_menu_entry{*this};
    int m_header_height = 0;
    int m_button_width = 0;
    int m_text_border = 0;
    bool m_bottom = false;
    bool m_header_shown = true;
};

}  // namespace skinner
