#pragma once
// The list inside a combo box's drop-down: over its "Normal" picture, one column of rows of "ItemHeight"
// painted by the combo box
// (its item model), the current row drawn selected and the row under the pen highlighted, with the
// item styles "ItemNormal", "ItemSelection", "ItemHighlight" and "ItemSelectionHighlight", and
// "BorderMin", "BorderMax" and "Indent" for the painters' text box.
//
// The current row is the model's selected index: every move (Up, Down, Page Up, Page Down, Home, End, a
// press on a row) writes it to the model first and then raises on_selection_changed; a tap released on
// the row it pressed raises on_item_click. Rows scroll so that the current one is seen. UI thread only.
#include <string>

#include "skinner/controls/style.h"
#include "skinner/forms/control.h"

namespace skinner {

class Canvas;

// What the list shows and selects: the combo box's items.
class ControlComboBoxGenericInterface {
  public:
    virtual ~ControlComboBoxGenericInterface() = default;
    virtual int get_item_count() const = 0;
    virtual int get_column_count() const { return 1; }
    virtual void paint_item(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                            bool highlighted) = 0;
    virtual int get_selected_index() const = 0;
    virtual void set_selected_index(int index) = 0;
};

class ComboDropDownList : public Control {
  public:
    ComboDropDownList(Container* container, const std::wstring& kind_name,
                      ControlComboBoxGenericInterface* model);

    int get_current_row() const { return m_model->get_selected_index(); }
    // Writes the row to the model and shows it, without telling anyone.
    void set_current_row(int row);
    int get_first_visible_row() const { return m_first; }
    int get_row_height() const { return m_row_height; }
    int get_visible_rows() const;
    // The style of a row in the state it is in.
    const Style& get_item_style(bool selected, bool highlighted) const;
    Point get_border_min() const { return m_border_min; }
    Point get_border_max() const { return m_border_max; }
    int get_indent() const { return m_indent; }
    // The row under a form point, -1 below the last.
    int row_at(Point p) const;

    void paint(Canvas& canvas, Point clip_origin, Point clip_size) override;
    void on_mouse_move(Point p) override;
    void on_mouse_leave(Control* new_hover) override;
    void on_left_down(Point p, bool double_click) override;
    void on_left_up(Point p, bool flag) override;
    bool on_key_down(Key key) override;
    void set_rect(Point position, Point size) override;
    void refresh_properties() override;

  private:
    void read_properties();
    void move_to(int row);
    void scroll_into_view(int row);

    ControlComboBoxGenericInterface* m_model;
    int m_row_height = 40;
    Point m_border_min;
    Point m_border_max;
    int m_indent = 0;
    Picture m_background;  // "Normal": under the rows
    Style m_styles[4];     // normal, selection, highlight, selection and highlight
    int m_first = 0;
    int m_hover = -1;
    int m_pressed = -1;
};

}  // namespace skinner
