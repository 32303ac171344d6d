// The bookmarks form on the default main skin: the rows it makes of a bookmark list, ticking, moving,
// renaming, deleting (with the ranges recomputed), going to a mark, and the list it writes back,
// whose saved file xmllint accepts.
#include "explorer/bookmarks/bookmarks_form.h"

#include <filesystem>

#include "tests/explorer/bookmarks/clock_reader.h"
#include "tests/explorer/dialogs/explorer_forms_fixture.h"

namespace explorer_testing {
namespace {

// Tests share one reader of 1000 units, which is ten seconds at the 100 units a second of
// ClockReader. Positions and lengths below are in these units, so a mark at 900 has a range of 100
// up to the end.
class BookmarksFormTest : public ExplorerFormsTest {
  protected:
    void SetUp() override {
        ExplorerFormsTest::SetUp();
        use_screen({240, 320}, "skins/Default/Default.skin");
    }
    std::unique_ptr<BookmarksForm> make_form(ClockReader& reader) {
        return std::make_unique<BookmarksForm>(nullptr, m_properties.get(), L"Bookmarks", reader,
                                               L"/home/me/My Documents/Interview.wav");
    }
    // Calls the form's click handler directly instead of going through the mouse. The helper does
    // not look at whether the button is enabled; ButtonsFollowTheSelection checks that on its own.
    static void click(BookmarksForm& form, const wchar_t* button) {
        form.on_click(form.find_control(button), {});
    }
    // Names in screen order, which moving rows changes while their positions stay the same.
    static std::vector<std::wstring> names(BookmarksForm& form) {
        std::vector<std::wstring> out;
        for (const RangeMark& row : form.grid().items()) {
            out.push_back(row.name);
        }
        return out;
    }
    // Hands the form the cell event of a click; row is the index on screen, and the column decides
    // whether the click toggles the tick or does nothing to it.
    static void tick(BookmarksForm& form, int column, int row) {
        skinner::GridCellEvent cell;
        cell.column = column;
        cell.row = row;
        form.on_item_click(&form.grid(), cell);
    }
    // at() throws for an index past the last row, so a missing row fails the test instead of
    // reading out of bounds.
    static const RangeMark& row(BookmarksForm& form, size_t index) { return form.grid().items().at(index); }
    static bool enabled(BookmarksForm& form, const wchar_t* button) {
        return form.find_control(button)->is_enabled();
    }
    // Marks at 0 ("Start"), 200 (b), 500 (m), 900 (e) of a 10 s file; b and m on the play list as m, b.
    static BookmarkList four_marks() {
        // The marks go in by ascending position, so index 1 is b and index 2 is m. Adding 2 before
        // 1 makes a play order that differs from the position order, which lets a test see whether
        // the form replaced it.
        BookmarkList list;
        list.insert(0, L"Start", false);
        list.insert(200, L"b", false);
        list.insert(500, L"m", false);
        list.insert(900, L"e", false);
        list.add_to_play_list(2);
        list.add_to_play_list(1);
        return list;
    }

    ClockReader m_reader{1000};
};

TEST_F(BookmarksFormTest, AFileWithoutMarksGetsAStartRowThatReachesTheEnd) {
    auto form = make_form(m_reader);
    BookmarkList list;
    form->fill(list);
    // An assertion rather than an expectation, because the lines below read row 0.
    ASSERT_EQ(names(*form), std::vector<std::wstring>{L"Start"});
    EXPECT_FALSE(row(*form, 0).play);
    // The texts are minutes, seconds and hundredths: 1000 units are 10 s, hence 00:10:00 for the
    // end and not ten minutes.
    EXPECT_EQ(row(*form, 0).start_text, L"00:00:00");
    EXPECT_EQ(row(*form, 0).end_text, L"00:10:00");
    EXPECT_EQ(row(*form, 0).length, 1000);
    // The list was empty until here; the row the form made up becomes a real mark, and being
    // unticked it stays off the play list.
    form->write_back(list);
    ASSERT_EQ(list.mark_count(), 1);
    EXPECT_EQ(list.mark(0).name, L"Start");
    EXPECT_EQ(list.play_count(), 0);
}

TEST_F(BookmarksFormTest, AMarkAtZeroOfAnyNameIsTheFirstRow) {
    auto form = make_form(m_reader);
    BookmarkList list;
    list.insert(0, L"Intro", false);
    list.insert(300, L"Talk", true);
    form->fill(list);
    EXPECT_EQ(names(*form), (std::vector<std::wstring>{L"Intro", L"Talk"}));
    // Intro runs from 0 to the next mark at 300; Talk runs from 300 to the end at 1000, which
    // gives 700.
    EXPECT_EQ(row(*form, 0).length, 300);
    EXPECT_EQ(row(*form, 1).length, 700);
    EXPECT_TRUE(row(*form, 1).play);
}

TEST_F(BookmarksFormTest, ButtonsFollowTheSelection) {
    auto form = make_form(m_reader);
    BookmarkList list = four_marks();
    form->fill(list);
    // Moving, renaming and going need exactly one selected row, while deleting also takes several.
    // Up is off for row 0 and down is off for row 3, the last of the four.
    const struct {
        std::vector<int> rows;
        bool up, down, del, edit_go;
    } cases[] = {
        {{}, false, false, false, false}, {{0}, false, true, true, true},      {{2}, true, true, true, true},
        {{3}, true, false, true, true},   {{1, 2}, false, false, true, false},
    };
    for (const auto& c : cases) {
        // One form serves all cases and set_row_selected adds to the selection, so rows of the
        // previous case have to be cleared first.
        form->grid().clear_selection();
        for (int r : c.rows) {
            form->grid().set_row_selected(r, true);
        }
        EXPECT_EQ(enabled(*form, L"btnUp"), c.up) << c.rows.size();
        EXPECT_EQ(enabled(*form, L"btnDown"), c.down) << c.rows.size();
        EXPECT_EQ(enabled(*form, L"btnDelete"), c.del) << c.rows.size();
        EXPECT_EQ(enabled(*form, L"btnEdit"), c.edit_go) << c.rows.size();
        EXPECT_EQ(enabled(*form, L"btnGo"), c.edit_go) << c.rows.size();
    }
}

TEST_F(BookmarksFormTest, TickedRowsComeBackAsThePlayListInScreenOrder) {
    auto form = make_form(m_reader);
    BookmarkList list;
    list.insert(0, L"Start", false);
    list.insert(200, L"A", false);
    list.insert(600, L"B", false);
    form->fill(list);
    tick(*form, RangeGrid::kCheckColumn, 2);  // B
    tick(*form, RangeGrid::kCheckColumn, 1);  // A
    tick(*form, RangeGrid::kNameColumn, 0);   // the name: no tick
    tick(*form, RangeGrid::kStartColumn, 0);  // nor a time
    EXPECT_FALSE(row(*form, 0).play);
    // B above A on screen.
    form->grid().select_only(2);
    // Copied before the click, because afterwards index 2 is A's row and B's texts must be
    // compared at index 1.
    const std::wstring start_text = row(*form, 2).start_text, end_text = row(*form, 2).end_text;
    click(*form, L"btnUp");
    EXPECT_EQ(names(*form), (std::vector<std::wstring>{L"Start", L"B", L"A"}));
    // The selection travels with the moved row, so further clicks on the button carry the same row
    // on.
    EXPECT_EQ(form->grid().get_selected_rows(), std::set<int>{1});
    EXPECT_EQ(row(*form, 1).start, 600);
    // B still runs from 600 to the end at 1000. A now stands below it on screen, but its position
    // of 200 has no effect on B's range.
    EXPECT_EQ(row(*form, 1).length, 400);
    EXPECT_EQ(row(*form, 1).start_text, start_text);
    EXPECT_EQ(row(*form, 1).end_text, end_text);
    form->write_back(list);
    ASSERT_EQ(list.play_count(), 2);
    EXPECT_EQ(list.play_mark(0).name, L"B");
    EXPECT_EQ(list.play_mark(1).name, L"A");
    EXPECT_EQ(list.mark_count(), 3);
    EXPECT_EQ(list.mark(1).name, L"A");  // the marks themselves stay in position order
}

TEST_F(BookmarksFormTest, DeletingRecomputesTheRangeBefore) {
    // A removed mark's span goes to the mark before it by position. Without m at 500, b runs from
    // 200 to 900 and has 700; without e at 900, m grows from 400 to 500; without b and m, Start
    // runs from 0 to 900.
    const struct {
        const char* what;
        std::vector<int> selected;
        std::vector<std::wstring> left;
        std::vector<int32_t> lengths;
        std::vector<std::wstring> ends;
    } cases[] = {
        {"the last mark",
         {3},
         {L"Start", L"b", L"m"},
         {200, 300, 500},
         {L"00:02:00", L"00:05:00", L"00:10:00"}},
        {"a middle mark",
         {2},
         {L"Start", L"b", L"e"},
         {200, 700, 100},
         {L"00:02:00", L"00:09:00", L"00:10:00"}},
        {"two at once", {1, 2}, {L"Start", L"e"}, {900, 100}, {L"00:09:00", L"00:10:00"}},
    };
    for (const auto& c : cases) {
        // Deleting changes the rows, so each case starts from a new form and a fresh list.
        auto form = make_form(m_reader);
        BookmarkList list = four_marks();
        form->fill(list);
        for (int r : c.selected) {
            form->grid().set_row_selected(r, true);
        }
        click(*form, L"btnDelete");
        EXPECT_EQ(names(*form), c.left) << c.what;
        // A wrong row count is already reported by the names check, which does not stop the test;
        // the second bound keeps row() from throwing then.
        for (size_t i = 0; i < c.left.size() && i < form->grid().items().size(); ++i) {
            EXPECT_EQ(row(*form, i).length, c.lengths[i]) << c.what << " row " << i;
            EXPECT_EQ(row(*form, i).end_text, c.ends[i]) << c.what << " row " << i;
        }
        // The rows below a deleted one move up, so a kept index would select a different mark.
        EXPECT_TRUE(form->grid().get_selected_rows().empty()) << c.what;
    }
}

TEST_F(BookmarksFormTest, DeletingAMiddleMarkFollowsPositionsNotScreenOrder) {
    auto form = make_form(m_reader);
    BookmarkList list = four_marks();
    form->fill(list);
    // The selection follows e, so three clicks take it from row 3 to row 0 without selecting it
    // again.
    form->grid().select_only(3);  // e to the top, over Start
    click(*form, L"btnUp");
    click(*form, L"btnUp");
    click(*form, L"btnUp");
    ASSERT_EQ(names(*form), (std::vector<std::wstring>{L"e", L"Start", L"b", L"m"}));
    form->grid().select_only(3);  // m
    click(*form, L"btnDelete");
    EXPECT_EQ(names(*form), (std::vector<std::wstring>{L"e", L"Start", L"b"}));
    // From 200 to e at 900 is 700. On screen b is now the last row, so a length taken from screen
    // order would run to the end at 1000 and give 800.
    EXPECT_EQ(row(*form, 2).length, 700) << "b now runs to e";
}

TEST_F(BookmarksFormTest, RenamingTakesACommittedEditOnly) {
    auto form = make_form(m_reader);
    BookmarkList list = four_marks();
    form->fill(list);
    form->show(true);
    form->grid().select_only(1);
    click(*form, L"btnEdit");
    // The editor opens with the row's present name, so the user changes it rather than typing it
    // anew.
    EXPECT_EQ(form->grid().editor().get_text(), L"b");
    form->grid().editor().set_text(L"Chorus");
    // True commits the editor's text to the row; false, further down, drops it and the old name m
    // remains.
    form->grid().end_inplace_edit(true);
    EXPECT_EQ(row(*form, 1).name, L"Chorus");
    form->grid().select_only(2);
    click(*form, L"btnEdit");
    form->grid().editor().set_text(L"never");
    form->grid().end_inplace_edit(false);  // Escape
    EXPECT_EQ(row(*form, 2).name, L"m");
}

TEST_F(BookmarksFormTest, GoClosesWithTheStartAndTheRowsAreWrittenBack) {
    auto form = make_form(m_reader);
    BookmarkList list = four_marks();
    // Queued before run(), which does not return until the form closes; the steps are carried out
    // while it is running.
    script({[&] {
        form->grid().select_only(2);
        tick(*form, RangeGrid::kCheckColumn, 3);
        click(*form, L"btnGo");
    }});
    // The result is the start of the selected row, m at 500. run() also fills the rows and writes
    // them back, so the test calls neither fill nor write_back.
    EXPECT_EQ(form->run(list), 500);
    // b and m arrive ticked from the list and e is ticked in the script. The list came in as m, b
    // and leaves in screen order as b, m, e.
    ASSERT_EQ(list.play_count(), 3);
    EXPECT_EQ(list.play_mark(0).name, L"b");
    EXPECT_EQ(list.play_mark(1).name, L"m");
    EXPECT_EQ(list.play_mark(2).name, L"e");
    // The saved file is well-formed XML.
    const std::string path = m_home.file("Interview.wav.bm");
    ASSERT_TRUE(list.save(device::decode_file_name(path)));
    // The tool is optional, and the skip comes after the other checks so that those still count
    // without it.
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xmllint is not installed";
    }
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST_F(BookmarksFormTest, OkClosesAndTheGalleryShowsTheForm) {
    use_screen({480, 640}, "skins/Default/Default.skin");
    // 754 seconds, a file of 12 minutes 34.
    ClockReader reader(100 * 754);
    auto form = make_form(reader);
    BookmarkList list;
    list.insert(0, L"Start", false);
    list.insert(100 * 42, L"Question 1", true);
    // 195.5 seconds; the extra 50 units give the picture a time with hundredths other than 00.
    list.insert(100 * 195 + 50, L"Answer", true);
    list.insert(100 * 388, L"Question 2", false);
    list.insert(100 * 610 + 25, L"Closing words", true);
    script({[&] {
        form->grid().select_range(1, 2);
        paint_now();
        keep_screen("bookmarks-480x640");
        click(*form, L"btnOk");
    }});
    // -1 marks closing without a jump; it cannot be mistaken for a start, since a mark at the
    // beginning of the file would give 0.
    EXPECT_EQ(form->run(list), -1);
    EXPECT_EQ(list.mark_count(), 5);
}

}  // namespace
}  // namespace explorer_testing
