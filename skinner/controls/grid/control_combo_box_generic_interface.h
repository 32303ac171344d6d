#pragma once
// What the drop-down list of a generic combo box shows and selects: the combo box's items (its item
// model). The list (skinner::List, control_list.h) writes every move of its current row to the model.
#include "skinner/draw/point.h"

namespace skinner {

class Canvas;

class ControlComboBoxGenericInterface {
  public:
    virtual ~ControlComboBoxGenericInterface() = default;
    virtual void paint_item(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                            bool highlighted) = 0;
    virtual int get_item_count() const = 0;
    virtual int get_column_count() const { return 1; }
    virtual int get_selected_index() const = 0;
    virtual void set_selected_index(int index) = 0;
};

}  // namespace skinner
