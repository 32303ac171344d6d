#pragma once
// Grids of one column: a list over a vector of item records (derived classes paint the rows), the list
// of strings with an "Indent" (scaled) before each text, the same with one current row, and the
// drop-down list of the generic combo boxes, which shows and selects the combo box's items (its item
// model) and writes every change of its current row to the model before anyone hears of it.
// After changing a list's items the owner calls refresh. UI thread only.
#include <string>
#include <vector>

#include "skinner/controls/grid/control_combo_box_generic_interface.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/grid_selection_strategies.h"

namespace skinner {

template <typename T>
class ControlListGeneric : public ControlGrid {
  public:
    ControlListGeneric(Container* container, const std::wstring& id, int kind = 0)
        : ControlGrid(container, id, kind) {}

    std::vector<T>& items() { return m_items; }
    const std::vector<T>& items() const { return m_items; }

    int get_row_count() override { return static_cast<int>(m_items.size()); }
    int get_column_count() override { return 1; }

  private:
    std::vector<T> m_items;
};

class ControlListString : public ControlListGeneric<std::wstring> {
  public:
    ControlListString(Container* container, const std::wstring& id, int kind = 0);

    int get_indent() const { return m_indent; }
    // The item style's picture over the cell, the string left-aligned and centred after the indent.
    void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                    bool highlighted) override;
    void refresh_properties() override;

  private:
    int m_indent = 0;
};

class ControlListStringSelectionStrategySingleRow : public ControlListString,
                                                    public GridSelectionStrategySingleRow {
  public:
    ControlListStringSelectionStrategySingleRow(Container* container, const std::wstring& id, int kind = 0);
};

class List : public ControlGrid, public GridSelectionStrategySingleRow {
  public:
    // Lays itself out at once: the model's rows may already exist.
    List(Container* container, const std::wstring& id, int kind, ControlComboBoxGenericInterface* model);

    int get_indent() const { return m_indent; }
    ControlComboBoxGenericInterface* get_model() const { return m_model; }

    int get_row_count() override { return m_model->get_item_count(); }
    int get_column_count() override { return m_model->get_column_count(); }
    void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                    bool highlighted) override;
    // The model first, then the grid's notice and repaint.
    void on_selection_changed() override;
    using ControlGrid::on_selection_changed;
    void refresh_properties() override;

  private:
    ControlComboBoxGenericInterface* m_model;
    int m_indent = 0;
};

}  // namespace skinner
