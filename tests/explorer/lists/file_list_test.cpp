// The file list over a temporary folder: which files it lists, the seven orders with folders first, the
// size and date labels (checked against stat), and the selection kept across a sort.

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "explorer/lists/control_list_files.h"
#include "foundation/path_text.h"
#include "tests/explorer/explorer_panel_fixture.h"

namespace explorer_testing {
namespace {

// Checks the file list control in two ways: over real files, where the registered types decide
// what set_folder lists, and over rows put straight into rows(), where dates and sizes can be
// chosen freely. The hand-made rows serve the sorting and selection tests and need no files on
// disk. The real files serve the type filter and the labels, whose dates are compared with what
// the stat command prints. A last test reads the column widths of a newly built list.
class FileList : public ExplorerPanelFixture {
  protected:
    std::vector<std::wstring> names(const ControlListFiles& list) {
        std::vector<std::wstring> out;
        for (const auto& row : list.rows()) {
            out.push_back(row.name);
        }
        return out;
    }
};

TEST_F(FileList, ListsOnlyRegisteredTypesWhateverTheirCase) {
    for (const char* name : {"a.wav", "B.MP3", "c.Ogg", "d.wma", "e.txt", "f.m3u", "g", "h.mpc"}) {
        write(name, 10);
    }
    folder("Sub");
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    ControlListFiles list(&form, L"lstFilelist");
    list.set_folder(folder());
    EXPECT_EQ(list.get_row_count(), 0) << "nothing registered, nothing listed";
    // Types are registered before the folder is listed again; each change of types in this test is
    // followed by set_folder, and the rows are checked only after that.
    show_sound_files(list);
    list.set_sort_order(SortName);
    list.set_folder(folder());
    // The names come out as a, B, c, d because case plays no part in the order, just as it plays
    // none in matching the extensions. The text file, the name without an extension and h.mpc stay
    // out.
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"a.wav", L"B.MP3", L"c.Ogg", L"d.wma"}));
    show_playlist_files(list);
    list.add_file_type(L"Folder");
    list.set_folder(folder());
    EXPECT_EQ(names(list),
              (std::vector<std::wstring>{L"Sub", L"f.m3u", L"a.wav", L"B.MP3", L"c.Ogg", L"d.wma"}))
        << "folders first, then play lists, then the other files";
    EXPECT_TRUE(list.rows()[0].is_folder);
    EXPECT_TRUE(list.rows()[1].is_playlist);
    EXPECT_EQ(list.rows()[2].item.path, join_path(folder(), L"a.wav"));
    list.remove_file_type(L"Folder");
    list.set_folder(folder());
    // Only Sub goes: the four sound files and the play list remain.
    EXPECT_EQ(list.get_row_count(), 5);
}

// Rows made by hand, so that creation times can be chosen: the table gives each order's result.
FileItem row(const std::wstring& name, bool is_folder, int64_t size, int day) {
    FileItem item;
    item.name = name;
    // The sort compares this lower-case key, so a row made by hand must fill it too. It is what
    // puts C.wav between b.wav and d.wav, where comparing capitals first would put it ahead of
    // both.
    item.name_key = os::to_lower(name);
    item.is_folder = is_folder;
    // A folder is never marked as a play list, even if its name ends in .m3u, so a row belongs to
    // one group only.
    item.is_playlist = !is_folder && name.ends_with(L".m3u");
    item.size = size;
    // Year and month are the same for all rows, so the day alone decides the order by date.
    item.time.set_date(2026, 3, day);
    item.item.path = L"/x/" + name;
    return item;
}

TEST_F(FileList, SevenOrdersKeepFoldersThenPlayListsFirst) {
    struct Case {
        int order;
        std::vector<std::wstring> expected;
    };
    // The group outranks the key: l.m3u has the earliest day and stands third in every result.
    // Ties go by ascending name even when the key descends: by date descending the files are C
    // (day 9), b and e (both day 5), d (day 3), with b still ahead of e.
    const std::vector<Case> cases = {
        {SortName, {L"a", L"Z", L"l.m3u", L"b.wav", L"C.wav", L"d.wav", L"e.wav"}},
        {SortNameDesc, {L"Z", L"a", L"l.m3u", L"e.wav", L"d.wav", L"C.wav", L"b.wav"}},
        {SortDate, {L"Z", L"a", L"l.m3u", L"d.wav", L"b.wav", L"e.wav", L"C.wav"}},
        {SortDateDesc, {L"a", L"Z", L"l.m3u", L"C.wav", L"b.wav", L"e.wav", L"d.wav"}},
        {SortSize, {L"a", L"Z", L"l.m3u", L"e.wav", L"b.wav", L"C.wav", L"d.wav"}},
        {SortSizeDesc, {L"a", L"Z", L"l.m3u", L"d.wav", L"b.wav", L"C.wav", L"e.wav"}},
    };
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    for (const Case& c : cases) {
        // A new list for each case starts from the same unsorted rows, so no result depends on the
        // order sorted before it.
        ControlListFiles list(&form, L"lstFilelist");
        // b and e share a date, b and C a size: ties go by name.
        list.rows() = {row(L"b.wav", false, 200, 5), row(L"Z", true, 0, 2),
                       row(L"C.wav", false, 200, 9), row(L"l.m3u", false, 5, 1),
                       row(L"d.wav", false, 900, 3), row(L"a", true, 0, 4),
                       row(L"e.wav", false, 100, 5)};
        list.set_sort_order(c.order);
        EXPECT_EQ(names(list), c.expected) << "order " << c.order;
    }
    ControlListFiles list(&form, L"lstFilelist");
    list.rows() = {row(L"b.wav", false, 1, 1), row(L"l.m3u", false, 1, 1), row(L"a", true, 0, 1),
                   row(L"c.wav", false, 1, 1)};
    list.set_sort_order(SortNone);
    EXPECT_EQ(names(list), (std::vector<std::wstring>{L"a", L"l.m3u", L"b.wav", L"c.wav"}))
        << "no key: only the groups, the rest as listed";
    list.set_sort_order(9);
    EXPECT_EQ(list.rows()[0].name, L"a") << "an unknown order does not sort";
}

TEST_F(FileList, SelectionStaysWithItsRowsAcrossASort) {
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    ControlListFiles list(&form, L"lstFilelist");
    list.rows() = {row(L"c.wav", false, 3, 1), row(L"a.wav", false, 1, 1), row(L"b.wav", false, 2, 1)};
    list.refresh();
    list.set_row_selected(0, true);  // c
    list.set_row_selected(2, true);  // b
    list.set_current_row(1);
    list.set_sort_order(SortName);
    // Sorting turns c, a, b into a, b, c. The selection follows its rows from indexes 0 and 2 to 2
    // and 1, and the paths come in row order, b before c, not in the order they were selected.
    EXPECT_EQ(list.get_selected_paths(), (std::vector<std::wstring>{L"/x/b.wav", L"/x/c.wav"}));
    // Unlike the selection, the current row is a position: index 1 was a.wav before the sort and
    // is b.wav after it.
    EXPECT_EQ(list.get_current_row(), 1) << "the current row keeps its index";
    EXPECT_EQ(list.get_single_selected_path(), L"") << "two rows selected";
    // Selecting by path replaces the two rows selected before, otherwise the single path would
    // still be empty.
    list.select_path(L"/x/a.wav");
    EXPECT_EQ(list.get_single_selected_path(), L"/x/a.wav");
    list.set_current_path(L"/x/c.wav");
    EXPECT_EQ(list.get_current_path(), L"/x/c.wav");
}

TEST_F(FileList, SizeAndDateLabelsMatchStat) {
    struct Case {
        const char* name;
        size_t size;
        const wchar_t* label;
    };
    // The sizes sit at the edges of the units. 1048575 is one byte short of 1024 * 1024 and gives
    // 1023K, so the fraction is cut and not rounded up to 1M; 2621440 is 2.5 * 1048576 and shows
    // its decimal with a comma. An empty file gets no label.
    const Case cases[] = {{"empty.wav", 0, L""},
                          {"small.wav", 1023, L"1023B"},
                          {"one.wav", 1024, L"1K"},
                          {"big.wav", 2621440, L"2,5M"},
                          {"almost.wav", 1048575, L"1023K"}};
    for (const Case& c : cases) {
        write(c.name, c.size);
    }
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    ControlListFiles list(&form, L"lstFilelist");
    show_sound_files(list);
    list.set_folder(folder());
    ASSERT_EQ(list.get_row_count(), 5);
    for (const Case& c : cases) {
        // Rows are looked up by name, so the test does not rely on the order in which the folder
        // was listed.
        const auto found = std::find_if(list.rows().begin(), list.rows().end(), [&](const FileItem& r) {
            return r.name == device::decode_ansi(c.name);
        });
        ASSERT_NE(found, list.rows().end()) << c.name;
        EXPECT_EQ(found->size_label, c.label) << c.name;
        EXPECT_EQ(found->size, static_cast<int64_t>(c.size));
        // The birth time as stat prints it (%W; 0 where the file system keeps none: then %Y).
        const std::string command = "stat -c '%W %Y' '" + m_dir.file(c.name) + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        long long birth = 0;
        long long modified = 0;
        ASSERT_EQ(fscanf(pipe, "%lld %lld", &birth, &modified), 2);
        pclose(pipe);
        const time_t when = static_cast<time_t>(birth != 0 ? birth : modified);
        std::tm local{};
        // The label shows local time, so the seconds from stat are converted with the time zone of
        // the machine.
        localtime_r(&when, &local);
        char expected[48];
        // tm_mon counts from 0 and tm_year from 1900, hence the additions; the remainder keeps two
        // digits of the year, so 5 March 2026 reads 05.03.26.
        std::snprintf(expected, sizeof expected, "%02d.%02d.%02d", local.tm_mday, local.tm_mon + 1,
                      (local.tm_year + 1900) % 100);
        EXPECT_EQ(found->date_label, device::decode_ansi(expected)) << c.name;
    }
}

TEST_F(FileList, ColumnsFromTheSkin) {
    skinner::Form form(nullptr, m_properties.get(), L"TplExplorer");
    ControlListFiles list(&form, L"lstFilelist");
    // No folder is set and no row added: the columns must be there as soon as the list is built on
    // its form.
    EXPECT_EQ(list.get_column_count(), 7);
    EXPECT_EQ(list.get_column_width_value(0), 18);
    EXPECT_EQ(list.get_column_width_value(1), 4);
    EXPECT_EQ(list.get_column_width_value(ControlListFiles::kNameColumn), -1) << "the name takes the rest";
    EXPECT_EQ(list.get_column_width_value(ControlListFiles::kDateColumn), 56);
    EXPECT_EQ(list.get_column_width_value(ControlListFiles::kSizeColumn), 40);
}

}  // namespace
}  // namespace explorer_testing
