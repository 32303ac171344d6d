// The grid: column edges, the rows the painter asks for, pen zones and the events of tap, drag and
// hold, the keys (Enter held, Apps, the selection's keys), the wheel, the in-place editor and the
// layout faults a grid survives (a forgotten refresh, rows of no height).
#include "skinner/controls/grid/control_grid.h"

#include "device/base/text_encoding.h"
#include "foundation/log.h"
#include "foundation/registry.h"
#include "tests/skinner/controls/grid/grid_fixture.h"

namespace skinner::testing {
namespace {

// Form points of the grid at (10, 20): the view starts there; rows are 20 high.
Point row_point(int row, int x = 50) {
    // Five pixels below the top of a shown row, clear of both its edges: row 1 gives (60, 45),
    // inside 40 to 59. The row counts from the first visible one, and the sum holds only for a
    // grid without a header.
    return {10 + x, 20 + 20 * row + 5};
}

// Negative widths are shares of what the fixed columns leave: in the first case 200 - 50 = 150,
// split one to two, gives 50 and 100. Shares round down and the last column takes the remainder,
// so three equal shares of 200 end at 66, 132 and 200. Once fixed widths use up the view, as 250
// does, the sharing column has no width and its edge repeats.
TEST_F(GridTest, ColumnEdgesShareTheFreeWidthAndOnlyFixedWidthsScroll) {
    struct Case {
        std::vector<int> widths;
        int rows;
        std::vector<int> edges;
        bool horizontal_bar;
    };
    // With four rows the content fits: the view is the full 200 pixels.
    const Case cases[] = {
        {{50, -1, -2}, 4, {0, 50, 100, 200}, false},  {{-1, -1, -1}, 4, {0, 66, 132, 200}, false},
        {{-1, -1, -1}, 10, {0, 63, 126, 190}, false},  // the vertical bar takes 10
        {{150, 150}, 4, {0, 150, 300}, true},         {{120, -1}, 4, {0, 120, 200}, false},
        {{250, -1}, 4, {0, 250, 250}, true},          {{}, 4, {0}, false},
    };
    for (const Case& c : cases) {
        TestGrid grid(m_form.get(), L"grid");
        grid.widths = c.widths;
        grid.rows = c.rows;
        grid.refresh();
        // There is one edge more than there are columns, so a grid without columns still has the
        // single edge 0.
        EXPECT_EQ(grid.get_column_edges(), c.edges) << ::testing::PrintToString(c.widths);
        EXPECT_EQ(grid.horizontal_bar().own_visible(), c.horizontal_bar)
            << ::testing::PrintToString(c.widths);
    }
}

TEST_F(GridTest, PainterAsksForTheVisibleRowsOnlyWhateverTheRowCount) {
    TestGrid grid(m_form.get(), L"grid");
    // The view is 100 high and shows five rows of 20, so the exact count below fails if the
    // painter is called for rows outside it.
    grid.rows = 10000;
    grid.widths = {60, -1};
    grid.refresh();
    paint(grid);
    ASSERT_EQ(grid.painted.size(), 10u) << "five rows of two columns";
    EXPECT_EQ(grid.painted.front(), (CellPaint{0, 0, {10, 20}, {60, 20}}));
    // The last visible cell starts at x 10 + 60 and y 20 + 4 * 20. The vertical bar leaves 190 of
    // the 200 pixels, so the sharing column is 190 - 60 = 130 wide.
    EXPECT_EQ(grid.painted.back(), (CellPaint{1, 4, {70, 100}, {130, 20}}));
    EXPECT_EQ(grid.headers_painted.size(), 2u) << "the header strip is painted even with no height";
    // The fixture only appends to this list, so it is emptied before each new paint is counted.
    grid.painted.clear();
    grid.set_first_visible_row(9000);
    paint(grid);
    ASSERT_EQ(grid.painted.size(), 10u);
    EXPECT_EQ(grid.painted.front().row, 9000);
    EXPECT_EQ(grid.painted.back().row, 9004);
    grid.painted.clear();
    // Past the end on purpose: the last useful first row is 10000 - 5 = 9995, which puts row 9999
    // at the bottom of the view.
    grid.set_first_visible_row(20000);
    paint(grid);
    EXPECT_EQ(grid.get_first_visible_row(), 9995) << "clamped by the bar";
    EXPECT_EQ(grid.painted.back().row, 9999);
}

TEST_F(GridTest, PenZonesOfHeaderRowsAndBelowTheLastRow) {
    TestGrid grid(m_form.get(), L"grid");
    // The header pushes row 0 down to y 30. Three rows then end at y 90 while the view goes on to
    // 120, which leaves room for a point below the last row but still in the view.
    grid.header = 10;
    grid.rows = 3;
    grid.widths = {40, -1};
    grid.refresh();
    struct Case {
        Point p;
        int zone, column, row;
        Point cell_point;
    };
    // Zone 0 is the header, 1 the area of the rows and 2 anything above or below the view. The
    // cell point is measured from the cell's corner, so (55, 35) is 55 - 10 - 40 = 5 across and 35
    // - 30 = 5 down in column 1. Above row 0 the vertical part goes negative.
    const Case cases[] = {
        {{15, 25}, 0, 0, 0, {5, -5}},    // header: the first visible row, above its top
        {{55, 35}, 1, 1, 0, {5, 5}},     // first row, second column
        {{20, 71}, 1, 0, 2, {10, 1}},    // last row
        {{20, 95}, 1, 0, 3, {10, 0}},    // below the last row: one past it
        {{5, 35}, 1, -1, 0, {0, 5}},     // left of the painter
        {{20, 125}, 2, 0, 3, {10, 0}},   // below the view
        {{20, 10}, 2, 0, 0, {10, -20}},  // above it
    };
    for (const Case& c : cases) {
        const ControlGrid::PenPlace place = grid.locate(c.p);
        EXPECT_EQ(place.zone, c.zone) << c.p.x << "," << c.p.y;
        EXPECT_EQ(place.column, c.column) << c.p.x << "," << c.p.y;
        EXPECT_EQ(place.row, c.row) << c.p.x << "," << c.p.y;
        // One past the last row is no real row, so the cell points listed for those cases are not
        // compared.
        if (place.row < grid.rows) {
            EXPECT_EQ(place.cell_point, c.cell_point) << c.p.x << "," << c.p.y;
        }
    }
}

TEST_F(GridTest, TapDragAndReleaseRaiseTheEventsOfTheirZones) {
    TestGrid grid(m_form.get(), L"grid");
    grid.header = 10;
    grid.rows = 4;
    grid.refresh();
    const Point header{60, 25};
    // With the header of 10, rows start at y 30, so row_point, which counts from 20, would be off
    // by half a row here.
    const auto row = [](int r) { return Point{60, 30 + 20 * r + 5}; };

    // Both events name the cell where the pen is released, column first, and not the row 1 where
    // it went down.
    m_form->on_left_down(row(1), false);
    m_form->on_mouse_move(row(3));
    m_form->on_left_up(row(3), false);
    EXPECT_EQ(grid.get_selected_rows(), (std::set<int>{1, 2, 3})) << "dragging selects the block";
    EXPECT_EQ(grid.log, (std::vector<std::string>{"up 0,3", "click 0,3"}));

    grid.log.clear();
    // Three gestures share one log: header to row, row to header, then a full tap on the header.
    // The expected two lines also prove that a header click needs both press and release there.
    m_form->on_left_down(header, false);
    m_form->on_left_up(row(0), false);
    m_form->on_left_down(row(0), false);
    m_form->on_left_up(header, false);
    m_form->on_left_down(header, false);
    m_form->on_left_up(header, false);
    EXPECT_EQ(grid.log, (std::vector<std::string>{"up 0,0", "header 0"}))
        << "header to row: nothing; row to header: the pen up only";

    grid.log.clear();
    // Four rows below the header end at y 110 and the view at 120, so y 115 is reported as row 4,
    // one past the last.
    m_form->on_left_down({60, 115}, false);  // below the last row, still in the view
    m_form->on_left_up({60, 115}, false);
    EXPECT_TRUE(grid.get_selected_rows().empty()) << "a tap on empty space clears";
    EXPECT_EQ(grid.log, (std::vector<std::string>{"up 0,4"})) << "and raises no click";
}

TEST_F(GridTest, TapAndHoldKeepsTheSelectionAndOpensTheCellsMenu) {
    TestGrid grid(m_form.get(), L"grid");
    grid.refresh();
    m_form->on_left_down(row_point(1), false);
    m_form->on_mouse_move(row_point(3));
    m_form->on_left_up(row_point(3), false);
    // The drag has logged its own pen up and click; clearing them leaves the menu line alone to be
    // compared.
    grid.log.clear();
    // The right button's events stand for tap and hold. Row 2 lies inside the selected block, so
    // the block stays; row 4 below lies outside it and becomes the only selected row.
    m_form->on_right_down(row_point(2), false);
    m_form->on_right_up(row_point(2), false);
    EXPECT_EQ(grid.get_selected_rows(), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(grid.log, (std::vector<std::string>{"menu 0,2"}));
    m_form->on_right_down(row_point(4), false);
    m_form->on_right_up(row_point(4), false);
    EXPECT_EQ(grid.get_selected_rows(), (std::set<int>{4}));
}

TEST_F(GridTest, EnterHeldHalfASecondOpensTheMenuOfTheCurrentCell) {
    TestGrid grid(m_form.get(), L"grid");
    grid.refresh();
    grid.select_only(2);
    EXPECT_FALSE(grid.on_key_down(KEY_ENTER)) << "the form's own Enter still runs";
    // Short of the half second. After the key goes up another 400 pass, 800 since the press, so a
    // wait that outlived the release would show here.
    advance(400);
    EXPECT_TRUE(grid.contexts.empty());
    grid.on_key_up(KEY_ENTER);
    advance(400);
    EXPECT_TRUE(grid.contexts.empty()) << "released in time: no menu";

    grid.on_key_down(KEY_ENTER);
    advance(300);
    grid.on_key_down(KEY_ENTER);  // the key's repeat does not restart the wait
    // 300 + 250 = 550 since the first press is past the half second. Had the repeat restarted the
    // wait, only 250 would have passed and no menu would have opened.
    advance(250);
    ASSERT_EQ(grid.contexts.size(), 1u);
    const GridCellEvent& e = grid.contexts[0];
    EXPECT_EQ(e.row, 2);
    EXPECT_EQ(e.column, -1);
    // No column: a fifth of the view across; the row's middle down.
    EXPECT_EQ(e.point, (Point{10 + 190 / 5, 20 + 40 + 10}));
    grid.on_key_up(KEY_ENTER);

    // No time is advanced after Enter goes up, so the second context event comes from this key and
    // not from a wait.
    EXPECT_TRUE(grid.on_key_down(KEY_APPS));
    EXPECT_EQ(grid.contexts.size(), 2u) << "the Apps key opens it at once";
}

TEST_F(GridTest, SelectionKeysScrollAndUpAtTheTopOfAListGoesOn) {
    // A grid with the single row strategy in place of the fixture's block selection. Painting is
    // empty because the test looks only at rows and scrolling.
    class ListGrid : public ControlGrid, public GridSelectionStrategySingleRow {
      public:
        using ControlGrid::ControlGrid;
        int get_row_count() override { return 10; }
        int get_column_count() override { return 1; }
        void paint_cell(int, int, Canvas&, Point, Point, bool, bool) override {}
    };
    ListGrid list(m_form.get(), L"grid");
    list.refresh();
    list.set_current_row(0);
    // False means the key was not used: row 0 has nothing above it, so the key is left to whoever
    // called.
    EXPECT_FALSE(list.on_key_down(KEY_UP));
    EXPECT_TRUE(list.on_key_down(KEY_END));
    EXPECT_EQ(list.get_current_row(), 9);
    // Five rows fit, so row 9 at the bottom of the view makes row 5 the first one.
    EXPECT_EQ(list.get_first_visible_row(), 5);
    EXPECT_TRUE(list.on_key_down(KEY_HOME));
    EXPECT_EQ(list.get_first_visible_row(), 0);
}

TEST_F(GridTest, WheelScrollsThreeRowsANotchClampedAtTheEnds) {
    TestGrid grid(m_form.get(), L"grid");
    grid.rows = 20;
    grid.refresh();
    grid.set_first_visible_row(2);
    // A positive notch scrolls up: 2 - 3 would be -1 and stops at 0.
    m_form->on_mouse_wheel(row_point(1), 1);
    EXPECT_EQ(grid.get_first_visible_row(), 0);
    EXPECT_EQ(grid.get_highlight_row(), 1) << "the row under the pen lights up";
    m_form->on_mouse_wheel(row_point(1), -2);
    EXPECT_EQ(grid.get_first_visible_row(), 6);
    // The highlight is worked out after the scroll: the pen is over the second shown row, which is
    // now 6 + 1 = 7.
    EXPECT_EQ(grid.get_highlight_row(), 7);
    // 6 + 30 = 36 is past the end, and 20 rows less the five shown leave 15.
    m_form->on_mouse_wheel(row_point(1), -10);
    EXPECT_EQ(grid.get_first_visible_row(), 15);
    EXPECT_TRUE(grid.get_selected_rows().empty()) << "the wheel selects nothing";
}

// Runs the in-place edit tests on a grid that needs both bars: columns of 50 + 250 are wider than
// the view and ten rows are higher.
class InplaceEditTest : public GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        m_grid = std::make_unique<TestGrid>(m_form.get(), L"grid");
        m_grid->widths = {50, 250};
        m_grid->rows = 10;
        m_grid->refresh();
        m_editor = std::make_unique<Swatch>(&m_grid->inner(), L"", device::rgb(0, 200, 0), 2);
        // Hidden at first, and the focus is put on the grid, so that a visible and focused editor
        // later can only be the work of start_inplace_edit.
        m_editor->set_visible(false);
        m_grid->set_focus();
        m_form->set_active(true);
    }
    void TearDown() override {
        // The editor was made on the grid's inner control and the grid on the form, so they go in
        // the reverse order, before the fixture's own teardown.
        m_editor.reset();
        m_grid.reset();
        GridTest::TearDown();
    }
    std::unique_ptr<TestGrid> m_grid;
    std::unique_ptr<Swatch> m_editor;
};

TEST_F(InplaceEditTest, EditorIsPlacedOverTheVisiblePartOfTheCell) {
    m_grid->start_inplace_edit(m_editor.get(), 1, 7);
    // Both bars show: the view is 190 x 90, four rows. The row scrolls into view (first row 4) and
    // the wide column's left edge wins (offset 50).
    EXPECT_EQ(m_grid->get_first_visible_row(), 4);
    EXPECT_EQ(m_grid->get_horizontal_offset(), 50);
    EXPECT_TRUE(m_editor->own_visible());
    EXPECT_TRUE(m_editor->has_focus());
    // Row 7 is the fourth row shown, so it starts 3 * 20 below the view's top. The column's edge
    // 50 less the offset 50 puts the editor at the view's left edge.
    EXPECT_EQ(m_editor->get_position(), (Point{10, 20 + 3 * 20}));
    EXPECT_EQ(m_editor->get_size(), (Point{190, 20})) << "the 250 wide cell cut to the view";
    EXPECT_EQ(m_editor->get_z_order(), 1);
}

// Each way of ending an edit is tried on a freshly started one, and the log is compared once at
// the end, so the order of the steps is the order of the expected lines.
TEST_F(InplaceEditTest, EnterEscapeFocusLossTapOutsideAndDisablingEndTheEdit) {
    m_grid->start_inplace_edit(m_editor.get(), 0, 1);
    EXPECT_TRUE(m_grid->on_key_down(KEY_ENTER));
    m_grid->start_inplace_edit(m_editor.get(), 0, 1);
    EXPECT_TRUE(m_grid->on_key_down(KEY_ESCAPE));
    m_grid->start_inplace_edit(m_editor.get(), 0, 1);
    m_grid->on_focus_lost(nullptr);
    m_grid->start_inplace_edit(m_editor.get(), 0, 1);
    m_form->on_left_down(m_editor->get_position(), false);
    m_form->on_left_up(m_editor->get_position(), false);
    EXPECT_EQ(m_grid->get_inplace_control(), m_editor.get()) << "a tap on the editor keeps it";
    // Outside the editor, which covers row 1 of column 0: y 105 is still inside the view, which
    // the horizontal bar cuts off at 110.
    m_form->on_left_down(row_point(4, 20), false);
    m_form->on_left_up(row_point(4, 20), false);
    m_grid->start_inplace_edit(m_editor.get(), 0, 1);
    m_grid->set_enabled(false);
    // The taps log pen events too, so only lines that begin with "edit end" are kept; rfind with
    // position 0 tests just the prefix.
    const std::vector<std::string> ends = [&] {
        std::vector<std::string> out;
        for (const auto& line : m_grid->log) {
            if (line.rfind("edit end", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }();
    // In order: Enter, Escape, focus loss, tap outside, disabling. Only Escape and disabling throw
    // the input away.
    EXPECT_EQ(ends, (std::vector<std::string>{"edit end commit", "edit end cancel", "edit end commit",
                                              "edit end commit", "edit end cancel"}));
    EXPECT_FALSE(m_editor->own_visible());
    EXPECT_EQ(m_grid->get_inplace_control(), nullptr);
}

TEST_F(GridTest, StaleColumnCountIsLaidOutAgainWhenPainted) {
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    TestGrid grid(m_form.get(), L"grid");
    grid.widths = {50, -1};
    grid.refresh();
    // The layout still holds two columns at this point, so the painter has to notice the new count
    // before it uses the edges.
    grid.widths = {50, 50, -1};  // no refresh
    paint(grid);
    EXPECT_EQ(grid.get_column_edges(), (std::vector<int>{0, 50, 100, 190}));
    // Three columns of five visible rows: the paint that found the change already draws the new
    // column.
    EXPECT_EQ(grid.painted.size(), 15u);
    // The log is flushed before its file is read, or the line might still be waiting to be
    // written.
    os::log().flush();
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
    const std::wstring log = device::decode_utf16le(testing_support::TestHome::read(m_home.log_file()));
    EXPECT_NE(log.find(L"Number of items in grid grid had changed, but no refresh was called"),
              std::wstring::npos)
        << "the forgotten refresh is logged";
}

TEST_F(GridTest, RowsOfNoHeightNeitherDivideByZeroNorPaintForever) {
    TestGrid grid(m_form.get(), L"flat");
    grid.rows = 100000;
    grid.refresh();
    paint(grid);
    // With a height of 0 the view never fills up, so a loop that stops only at the bottom would go
    // through all 100000 rows.
    EXPECT_LE(grid.painted.size(), 100u);
    // Tap, wheel and menu each turn a point into a row or a row into a point, where the row height
    // may be a divisor. Nothing is compared: reaching the end is the result.
    m_form->on_left_down(row_point(1), false);
    m_form->on_left_up(row_point(1), false);
    m_form->on_mouse_wheel(row_point(1), -1);
    grid.on_key_down(KEY_APPS);
    SUCCEED();
}

}  // namespace
}  // namespace skinner::testing

namespace skinner::testing {
namespace {

// Unlike the direct on_mouse_wheel calls above, these notches enter at the screen backend and
// reach the form through the message queue, so the messages must be pumped before each check.
TEST_F(GridTest, WheelNotchesFromTheDeviceReachTheGridUnderThePen) {
    TestGrid grid(m_form.get(), L"grid");
    grid.rows = 40;
    grid.refresh();
    pump_messages();
    device::MemoryScreenBackend::wheel(on_screen(*m_form, row_point(2)), -1);  // towards the user
    pump_messages();
    EXPECT_EQ(grid.get_first_visible_row(), 3);
    device::MemoryScreenBackend::wheel(on_screen(*m_form, row_point(2)), 1);
    pump_messages();
    EXPECT_EQ(grid.get_first_visible_row(), 0);
    // The grid spans x 10 to 210 and y 20 to 120, so this point misses it. The notch goes down
    // because at row 0 an upward one would change nothing even if it arrived.
    device::MemoryScreenBackend::wheel(on_screen(*m_form, {230, 250}), -1);  // beside the grid
    pump_messages();
    EXPECT_EQ(grid.get_first_visible_row(), 0);
}

}  // namespace
}  // namespace skinner::testing
