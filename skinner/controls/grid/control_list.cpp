/*
 * Supplies the painting and selection handling for two one-column lists, leaving scrolling and pen
 * input to the grid. The string list draws from its own vector. The drop-down list keeps no items:
 * it hands cell painting to its model and writes the current row back there.
 */
#include "skinner/controls/grid/control_list.h"

namespace skinner {

ControlListString::ControlListString(Container* container, const std::wstring& id, int kind)
    : ControlListGeneric<std::wstring>(container, id, kind) {
    m_indent = get_scaled_integer_property(L"Indent", 0);
}

void ControlListString::refresh_properties() {
    ControlListGeneric<std::wstring>::refresh_properties();
    m_indent = get_scaled_integer_property(L"Indent", 0);
}

// The picture is drawn before the row check, so a row outside the items still gets its background.
// With an origin at 10, a width of 100 and an indent of 8, the text starts at 18 and is 92 wide,
// so its right edge stays at 110.
void ControlListString::paint_cell(int, int row, Canvas& canvas, Point origin, Point size, bool selected,
                                   bool highlighted) {
    const Style& style = get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    if (row < 0 || row >= static_cast<int>(items().size())) {
        return;
    }
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)],
                         {origin.x + m_indent, origin.y}, {size.x - m_indent, size.y}, HAlignment::Left,
                         VAlignment::VCenter);
}

ControlListStringSelectionStrategySingleRow::ControlListStringSelectionStrategySingleRow(
    Container* container, const std::wstring& id, int kind)
    : ControlListString(container, id, kind) {}

List::List(Container* container, const std::wstring& id, int kind, ControlComboBoxGenericInterface* model)
    : ControlGrid(container, id, kind), m_model(model) {
    m_indent = get_scaled_integer_property(L"Indent", 0);
    relayout();
}

void List::refresh_properties() {
    ControlGrid::refresh_properties();
    m_indent = get_scaled_integer_property(L"Indent", 0);
}

void List::paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                      bool highlighted) {
    m_model->paint_item(column, row, canvas, origin, size, selected, highlighted);
}

void List::on_selection_changed() {
    m_model->set_selected_index(get_current_row());
    ControlGrid::on_selection_changed();
}

}  // namespace skinner
