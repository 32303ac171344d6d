#pragma once
// The grid of the bookmarks form: one row per mark (play check, name, start, end), several rows
// selectable (a tap selects one, a drag a block), a hidden in-place editor for renaming, and the
// selected rows' ranges for the range strip. UI thread only.
#include <memory>
#include <vector>

#include "explorer/bookmarks/range_mark.h"
#include "explorer/controls/control_range.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/grid/control_list.h"
#include "skinner/controls/grid/grid_selection_strategies.h"

class RangeGrid : public skinner::ControlListGeneric<RangeMark>,
                  public skinner::GridSelectionStrategyMultiRowCE,
                  public RangeSource {
  public:
    enum Column { kCheckColumn, kNameColumn, kStartColumn, kEndColumn, kColumnCount };

    RangeGrid(skinner::Container* container, const std::wstring& id, int kind = 0);
    ~RangeGrid() override;

    skinner::ControlEdit& editor() { return *m_editor; }
    int get_check_box_width() const { return m_check_width; }

    int get_row_count() override { return static_cast<int>(items().size()); }
    int get_column_count() override { return kColumnCount; }
    int get_column_width(int column) override;
    void paint_cell(int column, int row, skinner::Canvas& canvas, skinner::Point origin, skinner::Point size,
                    bool selected, bool highlighted) override;

    std::vector<Range> selected_ranges() const override;

  private:
    std::unique_ptr<skinner::ControlEdit> m_editor;
    skinner::Picture m_check_on;
    skinner::Picture m_check_off;
    int m_start_width = 0;
    int m_end_width = 0;
    int m_check_width = 0;
};
