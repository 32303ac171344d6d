/*
 * Draws one row of a string combo box's drop-down, taking style, borders and indent from the open
 * list, and nothing when there is no list or the row is out of range.
 */
#include "skinner/controls/grid/control_combo_box_generic.h"

#include "skinner/draw/canvas.h"

namespace skinner {

void ControlComboBoxStringReadonly::paint_item(int, int row, Canvas& canvas, Point origin, Point size,
                                               bool selected, bool highlighted) {
    const List* list = get_dropdown_list();
    if (list == nullptr || row < 0 || row >= get_item_count()) {
        return;
    }
    const Style& style = list->get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    const Point min = list->get_border_min();
    const Point max = list->get_border_max();
    const int indent = list->get_indent();
    // With origin.x 10, size.x 100, borders of 2 and indent 4, the text starts at 16 and is 92
    // wide.
    style.font.draw_text(canvas, style.text_colour(), items()[static_cast<size_t>(row)],
                         {origin.x + min.x + indent, origin.y + min.y},
                         {size.x - min.x - max.x - indent, size.y - min.y - max.y}, HAlignment::Left,
                         VAlignment::VCenter);
}

}  // namespace skinner
