#pragma once
// The lists of the settings pages (the hardware keys, the scheduled recordings): rows of "ItemHeight"
// over the "Normal" picture, painted by the page through a row painter, the item styles "ItemNormal",
// "ItemSelection", "ItemHighlight" and "ItemSelectionHighlight" and the text box "BorderMin"/"BorderMax"
// as in the drop-down lists. A tap selects its row (only that row) and makes it the current one; Up and
// Down move the current row. Every change of the selection reaches the container as
// on_selection_changed. UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/style.h"
#include "skinner/forms/control.h"

class SettingsRowList : public skinner::Control {
  public:
    class Painter {
      public:
        virtual ~Painter() = default;
        virtual int get_row_count() const = 0;
        // Paints one row; the list has drawn the style's picture under it already.
        virtual void paint_row(int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                               const skinner::Style& style) = 0;
    };

    SettingsRowList(skinner::Container* container, const std::wstring& id, Painter* painter);

    int get_current_row() const { return m_current; }
    // Selects only that row (none for -1) and tells the container.
    void set_current_row(int row);
    const std::vector<int>& get_selected_rows() const { return m_selected; }
    // Adds a row to the selection (kept sorted) and tells the container.
    void add_selected_row(int row);
    void clear_selection();
    bool is_selected(int row) const;
    int get_row_height() const { return m_row_height; }
    skinner::Point get_border_min() const { return m_border_min; }
    skinner::Point get_border_max() const { return m_border_max; }
    // The row under a form point, -1 for none.
    int row_at(skinner::Point p) const;
    void refresh() { invalidate(); }

    void paint(skinner::Canvas& canvas, skinner::Point clip_origin, skinner::Point clip_size) override;
    void on_left_down(skinner::Point p, bool double_click) override;
    bool on_key_down(skinner::Key key) override;
    void refresh_properties() override;

  private:
    void read_properties();
    void scroll_into_view(int row);

    Painter* m_painter;
    int m_row_height = 18;
    skinner::Point m_border_min;
    skinner::Point m_border_max;
    skinner::Picture m_background;
    skinner::Style m_styles[4];
    int m_first = 0;
    int m_current = -1;
    std::vector<int> m_selected;
};
