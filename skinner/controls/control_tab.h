#pragma once
// Tabs: pages (ControlTabElement, each a panel with a caption "Text") of which one is shown, and a
// header row with one column per page, as wide as its caption in the widest of the header's item fonts
// plus "TextBorder" on each side. When the captions do not fit, two scroll buttons (the KINDs "KindMin"
// and "KindMax", "ButtonWidth" wide) appear at the header's right end and scroll it by half its width.
// The header is "HeaderHeight" high, at the top, or at the bottom with "Orientation" "BOTTOM"; its look
// is the KIND "KindGrid" (its "Normal" picture under the columns, item styles "ItemNormal",
// "ItemSelection", "ItemHighlight", "ItemSelectionHighlight").
//
// Showing a page hides the others. The first page registered is shown and focused; a tap on a header
// column shows its page and focuses it; Left and Right that a page's children leave alone show the page
// before or after; destroying the shown page shows the first. Without a header (the soft-key platform)
// the pages fill the tab and the menu lists them. UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/style.h"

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
    // The header row: one column per page, one current column (the shown page), scrolled sideways.
    class Grid : public Control {
      public:
        Grid(ControlTab* tab, Container* container, const std::wstring& kind_name);

        int get_column_count() const;
        int get_column_width(int column) const;
        void set_column_widths(std::vector<int> widths);
        int get_current_column() const { return m_current; }
        // Selects the column; a change shows its page.
        void set_current_column(int column);
        int get_scroll() const { return m_scroll; }
        // Kept between 0 and the columns' width less the header's.
        void set_scroll(int scroll);
        void scroll_column_into_view(int column);
        void refresh() { invalidate(); }
        const Style& get_item_style(bool selected, bool highlighted) const;
        // The column under a form point, -1 for none.
        int column_at(Point p) const;

        void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
        void on_mouse_move(Point p) override;
        void on_mouse_leave(Control* new_hover) override;
        void on_left_down(Point p, bool double_click) override;
        void on_left_up(Point p, bool flag) override;
        void refresh_properties() override;

      private:
        void read_properties();
        int column_left(int column) const;

        ControlTab* m_tab;
        std::vector<int> m_widths;
        int m_current = -1;
        int m_scroll = 0;
        int m_hover = -1;
        int m_pressed = -1;
        Picture m_background;  // "Normal": under the columns
        Style m_styles[4];
    };

    ControlTab(Container* container, const std::wstring& id, int kind = 0);
    ~ControlTab() override;

    void set_header_visible(bool shown);
    bool is_header_visible() const { return m_header_shown; }
    bool is_header_at_bottom() const { return m_bottom; }
    Grid& get_header() { return m_header; }
    ControlButton& get_scroll_left() { return m_left; }
    ControlButton& get_scroll_right() { return m_right; }

    void on_click(Control* source, const ButtonEvent& event) override;
    void on_item_click(Control* source, const GridCellEvent& cell) override;
    void on_command(const std::wstring& command) override;
    void on_init_menu(MenuItem& item) override;
    void on_pages_changed() override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    void read_properties();

    Grid m_header;
    ControlButton m_left;
    ControlButton m_right;
    int m_header_height = 0;
    int m_button_width = 0;
    int m_text_border = 0;
    bool m_bottom = false;
    bool m_header_shown = true;
};

}  // namespace skinner
