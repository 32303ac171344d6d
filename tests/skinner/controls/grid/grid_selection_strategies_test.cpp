// The selection mix-ins against a host of the test's own that counts the notices and scroll requests.
#include "skinner/controls/grid/grid_selection_strategies.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace skinner {
namespace {

// Kept apart from the template so that one pointer type reaches the counts of every kind of host.
// The defaults, 10 rows and no notices, are the starting state that the row cases in the table
// count on.
struct HostCounts {
    int rows = 10;
    int columns = 1;
    int selection_notices = 0;
    int highlight_notices = 0;
    std::vector<int> row_scrolls;
    std::vector<int> column_scrolls;
};

// The mix-in asks for the grid's size and reports changes through virtual methods. This host
// answers from the fields of HostCounts and only counts or records the calls, so no real grid or
// form is needed.
template <typename Mixin>
class TestHost : public Mixin, public HostCounts {
  public:
    int get_row_count() override { return rows; }
    int get_column_count() override { return columns; }
    void on_selection_changed() override { ++selection_notices; }
    void on_highlight_changed() override { ++highlight_notices; }
    void ensure_column_visible(int column) override { column_scrolls.push_back(column); }
    // Repeated requests are kept, not merged, so the table can tell one from two. End on a list at
    // row 2 is expected to give {9, 9}, while Home on a list already at row 0 gives a single {0}.
    void ensure_row_visible(int row) override { row_scrolls.push_back(row); }
};

enum class Kind { SingleRow, SingleColumn, MultiRow };

// One step of a case. The meaning of a and b depends on the operation, and the operations marked
// for one kind of mix-in may be used only in cases of that kind, because they go through a pointer
// that is null for the others.
enum class Op {
    Count,      // (rows, columns)
    SetRow,     // single row: set_current_row(a)
    SetColumn,  // single column: set_current_column(a)
    Mark,       // multi row: set_row_selected(a, true)
    Tap,        // select(column a, row b)
    Drag,       // select_range_to(column a, row b)
    Hold,       // select_for_context(column a, row b)
    Range,      // multi row: select_range(a, b)
    Insert,     // on_rows_inserted(a, b)
    Remove,     // on_rows_removed(a, b)
    Hover,      // set_highlight(a, b)
    Press,      // on_key(a)
    Forget,     // the counts start again
};

// The defaults let a step name only what it needs: {F} is a complete step with both numbers 0.
struct Step {
    Op op;
    int a = 0;
    int b = 0;
};

// The selection and the current cell are the state after the last step. The notices and scrolls
// count from the last Forget, or from the start if there is none. The key result is not reset by
// Forget.
struct Case {
    const char* name;
    Kind kind;
    std::vector<Step> steps;
    const char* selected;  // the selected rows (columns for the column mix-in), comma-separated
    int last_key_handled;  // -1: no key pressed
    int selection_notices;
    std::vector<int> scrolls;  // row (column) scroll requests
    int highlight_notices;
    // The unused coordinate is -1: {-1, 4} is row 4 of a row mix-in and {4, -1} is column 4 of the
    // column one. With several rows selected, the table expects the lowest: dragging from row 3 up
    // to row 1 gives {-1, 1}.
    GridCell current;
};

// The strategy pointer owns the host; the others only point into the same object and must not
// outlive it. Just one of the three typed pointers is set, according to the kind.
struct Subject {
    std::unique_ptr<GridSelectionStrategy> strategy;
    HostCounts* counts = nullptr;
    GridSelectionStrategySingleRow* single_row = nullptr;
    GridSelectionStrategySingleColumn* single_column = nullptr;
    GridSelectionStrategyMultiRowCE* multi_row = nullptr;
};

// Each branch builds a different host but hands it over as the common strategy type, so the test
// body can run one loop for the three kinds.
Subject make_subject(Kind kind) {
    Subject s;
    switch (kind) {
        case Kind::SingleRow: {
            auto host = std::make_unique<TestHost<GridSelectionStrategySingleRow>>();
            // The plain pointers are taken before the move, because the local pointer is empty
            // afterwards. They stay valid, since moving a unique_ptr does not move the object it
            // owns.
            s.counts = host.get();
            s.single_row = host.get();
            s.strategy = std::move(host);
            break;
        }
        case Kind::SingleColumn: {
            auto host = std::make_unique<TestHost<GridSelectionStrategySingleColumn>>();
            // The column cases need a grid that is wide, not tall: columns 0 to 4 exist, so a tap
            // on column 5 or -1 falls outside.
            host->rows = 1;
            host->columns = 5;
            s.counts = host.get();
            s.single_column = host.get();
            s.strategy = std::move(host);
            break;
        }
        case Kind::MultiRow: {
            auto host = std::make_unique<TestHost<GridSelectionStrategyMultiRowCE>>();
            s.counts = host.get();
            s.multi_row = host.get();
            s.strategy = std::move(host);
            break;
        }
    }
    return s;
}

// Asks the strategy about one cell after another and joins the hits, such as "3,4,5". The result
// is in ascending order whatever order the rows were selected in.
std::string selected_of(Subject& s, Kind kind) {
    std::string out;
    // For rows the scan runs three past the end, so 10 rows are asked about as 0 to 12. A
    // selection left behind beyond the last row would then show up in the text instead of going
    // unnoticed.
    const int count = kind == Kind::SingleColumn ? s.counts->columns : s.counts->rows + 3;
    for (int i = 0; i < count; ++i) {
        const bool on =
            kind == Kind::SingleColumn ? s.strategy->is_selected(i, 0) : s.strategy->is_selected(0, i);
        if (on) {
            out += (out.empty() ? "" : ",") + std::to_string(i);
        }
    }
    return out;
}

// Adds nothing of its own: each case builds its own host inside the test body, so no state passes
// between cases.
class SelectionTable : public ::testing::TestWithParam<Case> {};

TEST_P(SelectionTable, EndsWithTheSelectionAndCountsOfTheCase) {
    const Case& c = GetParam();
    Subject s = make_subject(c.kind);
    // Stays -1 unless a key is pressed. With several presses in a case only the answer to the last
    // one is compared.
    int handled = -1;
    for (const Step& step : c.steps) {
        GridSelectionStrategy& g = *s.strategy;
        switch (step.op) {
            case Op::Count:
                // This changes only what the host answers; the strategy is not told. A case that
                // models inserted or removed rows sets the new count first and then sends Insert
                // or Remove, as in Count 12 followed by Insert(-1, 2).
                s.counts->rows = step.a;
                s.counts->columns = step.b;
                break;
            case Op::SetRow:
                s.single_row->set_current_row(step.a);
                break;
            case Op::SetColumn:
                s.single_column->set_current_column(step.a);
                break;
            case Op::Mark:
                s.multi_row->set_row_selected(step.a, true);
                break;
            case Op::Tap:
                // The points and the null control are fixed, so the outcome depends on the cell
                // alone. For a tap below the last row the kinds differ: the list ignores it, while
                // the multi-row mix-in clears its selection with one notice, or none if nothing
                // was selected.
                g.select(step.a, step.b, {1, 1}, {5, 5}, nullptr);
                break;
            case Op::Drag:
                // The range runs from the row tapped first, the anchor, to this one and replaces
                // the previous range. Tap 3, drag 7, drag 5 ends as 3,4,5 with three notices, one
                // a step. A drag to row 10 of ten stops at row 9, and a drag without a tap acts as
                // one.
                g.select_range_to(step.a, step.b, {1, 1}, {5, 5}, nullptr);
                break;
            case Op::Hold:
                // A hold selects its row unless that row is already selected, and leaves the
                // anchor where the tap put it. After tap 3 and hold 8, a drag to 5 therefore gives
                // 3,4,5 and not 5,6,7,8.
                g.select_for_context(step.a, step.b, nullptr);
                break;
            case Op::Range:
                // Both ends are cut to the grid: -3 to 20 on ten rows selects 0 to 9, and 0 to -5
                // selects row 0. One notice covers the whole range, and none comes if nothing was
                // added.
                s.multi_row->select_range(step.a, step.b);
                break;
            case Op::Insert:
                // a is the row after which the new rows come, so -1 puts them in front of row 0,
                // and b is how many. Insert(4, 2) turns the selection 1,5,9 into 1,7,11.
                g.on_rows_inserted(step.a, step.b);
                break;
            case Op::Remove:
                // a is the row before the first removed one and b is the count, so Remove(1, 3)
                // takes out rows 2, 3 and 4. With 1, 3 and 8 selected, row 3 is dropped and 8
                // becomes 5, all under one notice.
                g.on_rows_removed(step.a, step.b);
                break;
            case Op::Hover:
                // Setting the same cell twice gives one notice. Moving to another column of the
                // same row gives a second one, even for the multi-row mix-in.
                g.set_highlight(step.a, step.b);
                break;
            case Op::Press:
                handled = g.on_key(static_cast<Key>(step.a)) ? 1 : 0;
                break;
            case Op::Forget: {
                // The size of the grid is saved around the reset because it is part of the setup,
                // not a count. Without this a column host would fall back from five columns to one
                // in the middle of its case.
                const int rows = s.counts->rows;
                const int columns = s.counts->columns;
                *s.counts = HostCounts{};
                s.counts->rows = rows;
                s.counts->columns = columns;
                break;
            }
        }
    }
    EXPECT_EQ(selected_of(s, c.kind), c.selected);
    EXPECT_EQ(handled, c.last_key_handled);
    EXPECT_EQ(s.counts->selection_notices, c.selection_notices);
    // Only the list for the direction that the kind scrolls in is compared, including its order
    // and repeats.
    EXPECT_EQ(c.kind == Kind::SingleColumn ? s.counts->column_scrolls : s.counts->row_scrolls, c.scrolls);
    EXPECT_EQ(s.counts->highlight_notices, c.highlight_notices);
    EXPECT_EQ(s.strategy->get_current_cell(), c.current);
}

using K = Kind;
// A short name that keeps the rows of the table readable. The steps before it set the scene, and
// the notices and scrolls they caused are left out of the case.
constexpr Op F = Op::Forget;

// clang-format off
const Case kCases[] = {
    // The up key at the top: a list gives it to the form, a multi-row grid keeps row 0.
    {"ListAtRow0GivesUpAway", K::SingleRow, {{Op::SetRow, 0}, {F}, {Op::Press, KEY_UP}}, "0", 0, 0, {}, 0, {-1, 0}},
    {"MultiAtRow0HandlesUp", K::MultiRow, {{Op::Tap, 0, 0}, {F}, {Op::Press, KEY_UP}}, "0", 1, 2, {0}, 1, {-1, 0}},
    {"TabAtColumn0HandlesLeft", K::SingleColumn, {{Op::SetColumn, 0}, {F}, {Op::Press, KEY_LEFT}}, "0", 1, 0, {0}, 1, {0, -1}},
    {"TabRightStopsAtTheLast", K::SingleColumn, {{Op::SetColumn, 4}, {F}, {Op::Press, KEY_RIGHT}}, "4", 1, 0, {4}, 1, {4, -1}},
    {"TabRightFromNone", K::SingleColumn, {{Op::Press, KEY_RIGHT}}, "0", 1, 1, {0}, 1, {0, -1}},
    {"TabEnd", K::SingleColumn, {{Op::SetColumn, 1}, {F}, {Op::Press, KEY_END}}, "4", 1, 1, {4}, 1, {4, -1}},
    {"TabIgnoresUp", K::SingleColumn, {{Op::Press, KEY_UP}}, "", 0, 0, {}, 0, {-1, -1}},
    {"TabTapOutsideIgnored", K::SingleColumn, {{Op::Tap, 5, 0}, {Op::Tap, -1, 0}}, "", -1, 0, {}, 0, {-1, -1}},
    // A list with no current row: down and up both select row 0.
    {"ListDownFromNone", K::SingleRow, {{Op::Press, KEY_DOWN}}, "0", 1, 1, {0, 0}, 1, {-1, 0}},
    {"ListUpFromNone", K::SingleRow, {{Op::Press, KEY_UP}}, "0", 1, 1, {0, 0}, 1, {-1, 0}},
    {"ListDownAtTheLast", K::SingleRow, {{Op::SetRow, 9}, {F}, {Op::Press, KEY_PAGE_DOWN}}, "9", 0, 0, {}, 0, {-1, 9}},
    {"ListEnd", K::SingleRow, {{Op::SetRow, 2}, {F}, {Op::Press, KEY_END}}, "9", 1, 1, {9, 9}, 1, {-1, 9}},
    {"ListHomeOnRow0", K::SingleRow, {{Op::SetRow, 0}, {F}, {Op::Press, KEY_HOME}}, "0", 1, 0, {0}, 1, {-1, 0}},
    {"ListWithoutRows", K::SingleRow, {{Op::Count, 0, 1}, {Op::Press, KEY_DOWN}}, "", 0, 0, {}, 0, {-1, -1}},
    {"ListOtherKey", K::SingleRow, {{Op::SetRow, 2}, {F}, {Op::Press, KEY_LEFT}}, "2", 0, 0, {}, 0, {-1, 2}},
    {"ListTapBelowTheLastIgnored", K::SingleRow, {{Op::SetRow, 2}, {F}, {Op::Tap, 0, 10}}, "2", -1, 0, {}, 0, {-1, 2}},
    {"ListSetNoneNotifies", K::SingleRow, {{Op::SetRow, 2}, {F}, {Op::SetRow, -1}}, "", -1, 1, {}, 0, {-1, -1}},
    // Ten rows with 2 and 5 selected: down selects 6 alone, up 1 alone, with two notices each.
    {"MultiDownAfterTheSelection", K::MultiRow, {{Op::Mark, 2}, {Op::Mark, 5}, {F}, {Op::Press, KEY_DOWN}}, "6", 1, 2, {6}, 1, {-1, 6}},
    {"MultiUpBeforeTheSelection", K::MultiRow, {{Op::Mark, 2}, {Op::Mark, 5}, {F}, {Op::Press, KEY_PAGE_UP}}, "1", 1, 2, {1}, 1, {-1, 1}},
    {"MultiDownFromNone", K::MultiRow, {{Op::Press, KEY_DOWN}}, "9", 1, 1, {9}, 1, {-1, 9}},
    {"MultiDownAtTheLast", K::MultiRow, {{Op::Mark, 9}, {F}, {Op::Press, KEY_DOWN}}, "9", 1, 2, {9}, 1, {-1, 9}},
    {"MultiHomeNotHandled", K::MultiRow, {{Op::Mark, 3}, {F}, {Op::Press, KEY_HOME}}, "3", 0, 0, {}, 0, {-1, 3}},
    // Tap, drag, hold.
    {"TapThenDragDown", K::MultiRow, {{Op::Tap, 0, 3}, {Op::Drag, 0, 7}}, "3,4,5,6,7", -1, 2, {}, 0, {-1, 3}},
    {"DragBackShrinks", K::MultiRow, {{Op::Tap, 0, 3}, {Op::Drag, 0, 7}, {Op::Drag, 0, 5}}, "3,4,5", -1, 3, {}, 0, {-1, 3}},
    {"DragAboveTheAnchor", K::MultiRow, {{Op::Tap, 0, 3}, {Op::Drag, 0, 7}, {Op::Drag, 0, 1}}, "1,2,3", -1, 3, {}, 0, {-1, 1}},
    {"DragBelowTheLastStopsThere", K::MultiRow, {{Op::Tap, 0, 8}, {Op::Drag, 0, 10}}, "8,9", -1, 2, {}, 0, {-1, 8}},
    {"DragWithoutTapActsAsTap", K::MultiRow, {{Op::Drag, 0, 4}}, "4", -1, 1, {}, 0, {-1, 4}},
    {"TapBelowTheLastClears", K::MultiRow, {{Op::Mark, 2}, {F}, {Op::Tap, 0, 10}}, "", -1, 1, {}, 0, {-1, -1}},
    {"TapBelowTheLastOnNothing", K::MultiRow, {{Op::Tap, 0, 10}}, "", -1, 0, {}, 0, {-1, -1}},
    {"TapOnTheOnlySelectedRow", K::MultiRow, {{Op::Tap, 0, 4}, {F}, {Op::Tap, 0, 4}}, "4", -1, 0, {}, 0, {-1, 4}},
    {"HoldOnASelectedRowKeepsAll", K::MultiRow, {{Op::Tap, 0, 3}, {Op::Drag, 0, 5}, {F}, {Op::Hold, 0, 4}}, "3,4,5", -1, 0, {}, 0, {-1, 3}},
    {"HoldElsewhereSelectsItKeepsAnchor", K::MultiRow, {{Op::Tap, 0, 3}, {Op::Hold, 0, 8}, {Op::Drag, 0, 5}}, "3,4,5", -1, 3, {}, 0, {-1, 3}},
    {"HoldBelowTheLastIgnored", K::MultiRow, {{Op::Mark, 1}, {F}, {Op::Hold, 0, 10}}, "1", -1, 0, {}, 0, {-1, 1}},
    {"ListHoldSelects", K::SingleRow, {{Op::Hold, 0, 4}}, "4", -1, 1, {4}, 0, {-1, 4}},
    // Rows removed and inserted.
    {"ListRemovedCurrentClears", K::SingleRow, {{Op::SetRow, 3}, {F}, {Op::Remove, 1, 3}}, "", -1, 1, {}, 0, {-1, -1}},
    {"ListRemovedAboveMovesUp", K::SingleRow, {{Op::SetRow, 6}, {F}, {Op::Count, 7, 1}, {Op::Remove, 1, 3}}, "3", -1, 1, {3}, 0, {-1, 3}},
    {"ListRemovedBelowUnchanged", K::SingleRow, {{Op::SetRow, 1}, {F}, {Op::Remove, 1, 3}}, "1", -1, 0, {}, 0, {-1, 1}},
    {"ListInsertedAboveMovesDown", K::SingleRow, {{Op::SetRow, 3}, {F}, {Op::Count, 12, 1}, {Op::Insert, -1, 2}}, "5", -1, 1, {5}, 0, {-1, 5}},
    {"ListInsertedBelowUnchanged", K::SingleRow, {{Op::SetRow, 3}, {F}, {Op::Insert, 3, 2}}, "3", -1, 0, {}, 0, {-1, 3}},
    {"MultiInsertedShifts", K::MultiRow, {{Op::Count, 12, 1}, {Op::Mark, 1}, {Op::Mark, 5}, {Op::Mark, 9}, {F}, {Op::Count, 14, 1}, {Op::Insert, 4, 2}}, "1,7,11", -1, 1, {}, 0, {-1, 1}},
    {"MultiInsertedBelowAll", K::MultiRow, {{Op::Mark, 1}, {F}, {Op::Insert, 1, 2}}, "1", -1, 0, {}, 0, {-1, 1}},
    {"MultiRemovedDropsAndShifts", K::MultiRow, {{Op::Mark, 1}, {Op::Mark, 3}, {Op::Mark, 8}, {F}, {Op::Remove, 1, 3}}, "1,5", -1, 1, {}, 0, {-1, 1}},
    {"MultiRemovedOnlyDropped", K::MultiRow, {{Op::Mark, 3}, {F}, {Op::Remove, 1, 3}}, "", -1, 1, {}, 0, {-1, -1}},
    {"MultiRemovedNothingCounted", K::MultiRow, {{Op::Mark, 3}, {F}, {Op::Remove, 1, 0}}, "3", -1, 0, {}, 0, {-1, 3}},
    // select_range: rows inside the range are kept, only missing ones are added.
    {"RangeAddsWithoutClearing", K::MultiRow, {{Op::Mark, 4}, {F}, {Op::Range, 2, 6}}, "2,3,4,5,6", -1, 1, {}, 0, {-1, 2}},
    {"RangeUnchangedNoNotice", K::MultiRow, {{Op::Range, 2, 4}, {F}, {Op::Range, 2, 4}}, "2,3,4", -1, 0, {}, 0, {-1, 2}},
    {"RangeCutToTheGrid", K::MultiRow, {{Op::Range, -3, 20}}, "0,1,2,3,4,5,6,7,8,9", -1, 1, {}, 0, {-1, 0}},
    {"RangeNegativeEndIsRow0", K::MultiRow, {{Op::Range, 0, -5}}, "0", -1, 1, {}, 0, {-1, 0}},
    {"MarkOutsideIgnored", K::MultiRow, {{Op::Mark, -1}, {Op::Mark, 10}}, "", -1, 0, {}, 0, {-1, -1}},
    // The hover cell.
    {"SameHoverTwiceOneNotice", K::SingleRow, {{Op::Hover, 0, 4}, {Op::Hover, 0, 4}}, "", -1, 0, {}, 1, {-1, -1}},
    {"HoverColumnChangeNotices", K::MultiRow, {{Op::Hover, 0, 4}, {Op::Hover, 1, 4}}, "", -1, 0, {}, 2, {-1, -1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(EdgeCases, SelectionTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row mix-in compares only the row of the highlight and a column mix-in only the column, so a
// whole row or column lights up under the pen.
TEST(SelectionHighlight, RowsOrColumnsCompareByTheirKind) {
    TestHost<GridSelectionStrategySingleRow> list;
    list.set_highlight(2, 4);
    EXPECT_TRUE(list.is_highlighted(0, 4));
    // The column matches and the row doesn't, which shows that the row decides.
    EXPECT_FALSE(list.is_highlighted(2, 3));
    TestHost<GridSelectionStrategySingleColumn> tab;
    // The host starts with one column; five make column 2 a real one.
    tab.columns = 5;
    tab.set_highlight(2, 4);
    EXPECT_TRUE(tab.is_highlighted(2, 0));
    EXPECT_FALSE(tab.is_highlighted(1, 4));
    // The row is still remembered, although it plays no part in the column mix-in's comparison.
    EXPECT_EQ(tab.get_highlight_column(), 2);
    EXPECT_EQ(tab.get_highlight_row(), 4);
}

}  // namespace
}  // namespace skinner
