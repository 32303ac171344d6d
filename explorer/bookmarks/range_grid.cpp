/*
 * Draws the bookmark rows cell by cell, sizes the columns from skin properties and reports the
 * ranges of the selected rows. Pictures and widths are read once, in the constructor, and painting
 * relies on them. The time texts come ready-made from each RangeMark, so painting does no
 * conversion.
 */
#include "explorer/bookmarks/range_grid.h"

#include "skinner/controls/style.h"

RangeGrid::RangeGrid(skinner::Container* container, const std::wstring& id, int kind)
    : skinner::ControlListGeneric<RangeMark>(container, id, kind) {
    // The editor is a child of the grid's inner container and stays hidden until the form starts
    // an in-place edit with it.
    m_editor = std::make_unique<skinner::ControlEdit>(&inner(), get_string_property(L"EditKind", L""), 1);
    m_editor->set_visible(false);
    m_check_on = get_picture_property(L"CheckEnabled", skinner::Picture{});
    m_check_off = get_picture_property(L"CheckDisabled", skinner::Picture{});
    m_start_width = get_scaled_integer_property(L"StartWidth", 0);
    // The property is called DurationWidth, but the column it sizes shows the end time.
    m_end_width = get_scaled_integer_property(L"DurationWidth", 0);
    m_check_width = get_scaled_integer_property(L"CheckBoxWidth", 0);
}

RangeGrid::~RangeGrid() = default;

int RangeGrid::get_column_width(int column) {
    switch (column) {
        case kCheckColumn:
            return m_check_width;
        case kStartColumn:
            return m_start_width;
        case kEndColumn:
            return m_end_width;
        default:
            return -1;  // the name takes what the others leave
    }
}

void RangeGrid::paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin,
                           skinner::Point size, bool selected, bool highlighted) {
    const skinner::Style& style = get_item_style(selected, highlighted);
    style.picture.draw(canvas, origin, size);
    // The background is drawn before this check, so a cell without a mark behind it still gets its
    // style picture.
    if (row < 0 || row >= get_row_count()) {
        return;
    }
    const RangeMark& mark = items()[static_cast<size_t>(row)];
    if (column == kCheckColumn) {
        // Centred in a check-column square at the cell's top-left; both pictures take the ticked one's size.
        const skinner::Point box = m_check_on.get_size();
        // With a check width of 24 and a 16 by 16 picture, both offsets are (24 - 16) / 2 = 4. The
        // vertical one uses the column width too, not the cell's height.
        const skinner::Point at{origin.x + (m_check_width - box.x) / 2,
                                origin.y + (m_check_width - box.y) / 2};
        (mark.play ? m_check_on : m_check_off).draw(canvas, at, box);
        return;
    }
    const std::wstring& text =
        column == kNameColumn ? mark.name : (column == kStartColumn ? mark.start_text : mark.end_text);
    style.font.draw_text(canvas, style.text_colour(), text, origin, size, skinner::HAlignment::Left,
                         skinner::VAlignment::VCenter);
}

std::vector<RangeSource::Range> RangeGrid::selected_ranges() const {
    std::vector<Range> out;
    for (int row : get_selected_rows()) {
        // A selected index may be out of date after rows were removed; such an index is left out.
        if (row >= 0 && row < static_cast<int>(items().size())) {
            const RangeMark& mark = items()[static_cast<size_t>(row)];
            out.push_back({mark.start, mark.length});
        }
    }
    return out;
}
