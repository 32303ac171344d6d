/*
 * Builds a live form from skin text and drives a grid on it in simulated time, so that tests can
 * compare painted cells and raised events with exact lists. The skin text is loaded into
 * m_properties, and the form is built from those properties. TestGrid answers the grid's questions
 * about its size from public fields that a test may change, takes its selection rules from the
 * mix-in, and appends paints and events to vectors in the order they arrive. Setup installs the
 * clock, then the scheduler, then the form, and teardown takes them down in the reverse order.
 */
#pragma once
// Grids on a form of the controls' test skin: a multi-row grid of the test's own that records what it
// paints and the events it raises, on the manual clock with an active-object scheduler for the hold timer.
#include <memory>
#include <string>
#include <vector>

#include "foundation/c_active_scheduler.h"
#include "skinner/controls/grid/control_grid.h"
#include "skinner/controls/grid/grid_selection_strategies.h"
#include "skinner/forms/message_loop.h"
#include "tests/skinner/controls/controls_fixture.h"

namespace skinner::testing {

// The grid forms, after the controls' test skin. Rows are 20 high; the view is the whole control.
inline std::string grid_skin() {
    // The text is appended to the base skin, so both load as one. The combo refers by name to
    // PathText, FolderTree, ComboButton and FolderDrop, which stand further down as kinds and a
    // form; renaming one means changing both places.
    return std::string(kControlsSkin) + R"(form Grids
  point Size 240 268
  int StartPosition 4
  control grid
    point Position 10 20
    point Size 200 100
    int ItemHeight 20
    string KindScroll ScrollV
    string KindHScroll ScrollH
    int ScrollWidth 10
    int Gestures 1
  end
  control flat
    point Position 10 20
    point Size 200 100
    int ItemHeight 0
  end
  control other
    point Position 10 200
    point Size 40 20
  end
  control tree
    point Position 10 20
    point Size 200 100
    int ItemHeight 20
    int BranchWidth 20
    string KindScroll ScrollV
    string KindHScroll ScrollH
    int ScrollWidth 10
    picture Cross cells 4 0 8 4 stretch
    picture Branch cells 8 0 12 4 stretch
    picture Line cells 12 0 16 4 stretch
    picture Space cells 16 0 20 4 stretch
    picture Opened cells 20 0 24 4 stretch
    picture Closed cells 24 0 28 4 stretch
  end
  control folders
    point Position 10 20
    point Size 200 100
    int ItemHeight 20
    int BranchWidth 10
    int IconFolderWidth 12
    string EditKind FolderEdit
  end
  control path
    point Position 0 0
    point Size 60 20
    int Wrap 1
    string HAlignment LEFT
    font Normal "10 0 0 0 Tlx Test Boxes"
    color Normal 0 0 160
  end
  control combo
    point Position 10 130
    point Size 120 20
    string ButtonKind ComboButton
    int ButtonWidth 20
    string EditKind PathText
    string TreeKind FolderTree
    string DropdownForm FolderDrop
    point DropdownSize 0 100
  end
  control strings
    point Position 0 0
    point Size 100 60
    int ItemHeight 20
    int Indent 10
    picture ItemNormal cells 4 0 8 4 stretch
    picture ItemSelection cells 8 0 12 4 stretch
    font ItemNormal "10 0 0 0 Tlx Test Boxes"
    color ItemNormal 255 255 0
  end
end
form FolderDrop
  point Size 120 100
end
kind FolderTree
  point Position 0 0
  point Size 120 100
  int ItemHeight 20
  int BranchWidth 10
end
kind FolderEdit
  point Size 40 20
end
kind PathText
  font Normal "10 0 0 0 Tlx Test Boxes"
end
kind ComboButton
  picture Normal cells 4 0 8 4 stretch
end
)";
}

// The defaulted comparison covers all four fields, so a test can compare a whole list of paints at
// once. Header cells use the same type with row -1.
struct CellPaint {
    int column, row;
    Point origin, size;
    bool operator==(const CellPaint&) const = default;
};

class TestGrid : public ControlGrid, public GridSelectionStrategyMultiRowCE {
  public:
    TestGrid(Container* container, const std::wstring& id) : ControlGrid(container, id) {}

    int get_row_count() override { return rows; }
    // The count follows the widths vector, so adding a width adds a column and the two can't
    // disagree.
    int get_column_count() override { return static_cast<int>(widths.size()); }
    // There is no range check: the column must lie from 0 to widths.size() - 1.
    int get_column_width(int column) override { return widths[static_cast<size_t>(column)]; }
    int get_header_height() override { return header; }
    void paint_cell(int column, int row, Canvas& canvas, Point origin, Point size, bool selected,
                    bool) override {
        painted.push_back({column, row, origin, size});
        // Selected cells are filled red and the others blue, so a snapshot shows the selection as
        // well as the recorded list does.
        canvas.fill_rect(origin, size, selected ? device::rgb(200, 0, 0) : device::rgb(0, 0, 200));
    }
    void paint_header_cell(int column, Canvas&, Point origin, Point size) override {
        headers_painted.push_back({column, -1, origin, size});
    }
    void on_pen_up(int column, int row, Point, Point, Control*) override {
        log.push_back("up " + std::to_string(column) + "," + std::to_string(row));
    }
    void on_cell_click(const GridCellEvent& e) override {
        log.push_back("click " + std::to_string(e.column) + "," + std::to_string(e.row));
        // The entry is logged before the base class runs, so whatever the base handling logs
        // through the other overrides comes after the click.
        ControlGrid::on_cell_click(e);
    }
    void on_cell_context_menu(const GridCellEvent& e) override {
        // The whole event is kept because the log line holds only its column and row.
        contexts.push_back(e);
        log.push_back("menu " + std::to_string(e.column) + "," + std::to_string(e.row));
    }
    void on_header_click(const GridHeaderEvent& e) override {
        log.push_back("header " + std::to_string(e.column));
    }
    void on_header_context_menu(const GridHeaderEvent& e) override {
        log.push_back("header menu " + std::to_string(e.column));
    }
    void on_inplace_edit_end(const InplaceEditEvent& e) override {
        log.push_back(std::string("edit end ") + (e.commit ? "commit" : "cancel"));
    }

    int rows = 10;
    int header = 0;
    // The braces make one element with the value -1, so the default grid has a single column.
    std::vector<int> widths{-1};
    std::vector<CellPaint> painted;
    std::vector<CellPaint> headers_painted;
    std::vector<GridCellEvent> contexts;
    std::vector<std::string> log;
};

class GridTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        // The clock turns manual before the form exists, so no time taken from the real clock gets
        // into the form's timing.
        device::Clock::use_manual(1'000'000);
        m_scheduler = std::make_unique<::CActiveScheduler>();
        m_properties = load_controls_skin(grid_skin());
        m_form = std::make_unique<Form>(nullptr, m_properties.get(), L"Grids", &m_recorder);
        m_form->show(true);
        pump_messages();
    }
    void TearDown() override {
        // The form goes first, while the scheduler, the recorder and the properties it was given
        // still exist. The pump then handles what its destruction left in the queue, before the
        // scheduler goes too.
        m_form.reset();
        pump_messages();
        m_scheduler.reset();
        device::Clock::use_real();
        FormFixture::TearDown();
    }
    // The grid's painter painted once into a scratch surface; what it asked for.
    static void paint(ControlGrid& grid) {
        // The pixels are thrown away; the call matters for what TestGrid records. The 240 by 320
        // area is larger than the 200 by 100 grids of the skin, so it cuts nothing off.
        snapshot({240, 320}, {0, 0}, {1, 1}, [&](Canvas& c) { grid.paint(c, {0, 0}, {240, 320}); });
    }
    void advance(uint64_t ms) {
        // Time moves before the pump, so messages handled here already see the new time. It moves
        // in one jump with one pump: a test that needs steps in between must call this several
        // times.
        device::Clock::advance(ms);
        pump_messages();
    }

    ControlPictureFiles m_files;
    Recorder m_recorder;
    std::unique_ptr<::CActiveScheduler> m_scheduler;
    std::unique_ptr<Form> m_form;
};

}  // namespace skinner::testing
