// The file list's sort by key records: in every order it must put the rows exactly where a stable sort of
// the whole rows by file_item_before puts them (ties keep their order), for names that share long starts,
// names that begin one another, names that tie, and characters at and past the ends of the code range.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "explorer/lists/file_item.h"

namespace {

FileItem row(int id, const std::wstring& name_key, int group, int64_t size, uint64_t time) {
    FileItem item;
    item.name = item.name_key = name_key;
    item.is_folder = group == 0;
    item.is_playlist = group == 1;
    item.size = size;
    SYSTEMTIME fields;
    fields.year = 2000;
    fields.day = static_cast<uint16_t>(1 + time % 28);
    fields.hour = static_cast<uint16_t>(time / 28 % 24);
    item.time = DateTime(fields);
    item.item.path = std::to_wstring(id);  // the row's identity
    return item;
}

std::vector<std::wstring> ids(const std::vector<FileItem>& rows) {
    std::vector<std::wstring> out;
    for (const FileItem& r : rows) {
        out.push_back(r.item.path);
    }
    return out;
}

// Rows of all three groups; the files all begin with the same long text, as a folder of recordings does.
std::vector<FileItem> tricky_rows(unsigned random_start, size_t count) {
    const std::vector<std::wstring> pieces = {L"",
                                              L"a",
                                              L"b",
                                              L"0",
                                              L"00",
                                              L"1",
                                              L"\u00e9",
                                              L" ",
                                              L".wav",
                                              L"aaaaaaaaaa",
                                              L"z",
                                              L"\uffff",
                                              L"\U0010ffff",
                                              std::wstring(1, wchar_t(0x200000)),
                                              std::wstring(1, wchar_t(0x300000)),
                                              std::wstring(1, wchar_t(-3))};
    std::mt19937 random(random_start);
    std::vector<FileItem> rows;
    for (size_t i = 0; i < count; ++i) {
        const int group = static_cast<int>(random() % 7 == 0 ? random() % 2 : 2);
        std::wstring name = group == 2 ? L"recording of the day " : L"";
        for (int n = static_cast<int>(random() % 5); n > 0; --n) {
            name += pieces[random() % pieces.size()];
        }
        const int64_t sizes[] = {0, 1, 4096, int64_t{1} << 40};
        rows.push_back(row(static_cast<int>(i), name, group, sizes[random() % 4], random() % 40));
    }
    return rows;
}

TEST(FileItemOrder, EveryOrderIsTheStableSortOfTheWholeRows) {
    for (unsigned random_start : {1u, 2u, 3u}) {
        std::vector<FileItem> rows = tricky_rows(random_start, 3000);
        // Each order starts from where the one before left the rows, as the sort buttons do.
        for (int order :
             {SortName, SortDate, SortSizeDesc, SortNameDesc, SortNone, SortSize, SortDateDesc, SortName}) {
            SCOPED_TRACE(testing::Message() << "random start " << random_start << ", order " << order);
            std::vector<FileItem> expected = rows;
            std::stable_sort(expected.begin(), expected.end(), [order](const FileItem& a, const FileItem& b) {
                return file_item_before(a, b, order);
            });
            const std::vector<uint32_t> places = file_item_order(rows, order);
            ASSERT_EQ(places.size(), rows.size());
            place_rows(rows, places);
            ASSERT_EQ(ids(rows), ids(expected));
        }
    }
}

TEST(FileItemOrder, TiesKeepTheirOrderAndShortNamesGoFirst) {
    // "Ab" and "ab" tie (the key is lower case); so do the sizes and dates of all but one.
    std::vector<FileItem> rows = {row(0, L"ab", 2, 5, 1),  row(1, L"a", 2, 5, 1), row(2, L"ab", 2, 5, 1),
                                  row(3, L"abc", 2, 7, 1), row(4, L"", 2, 5, 1),  row(5, L"aa", 0, 5, 1)};
    struct Case {
        int order;
        std::vector<std::wstring> ids;
    };
    const Case cases[] = {
        {SortName, {L"5", L"4", L"1", L"0", L"2", L"3"}},
        {SortNameDesc, {L"5", L"3", L"0", L"2", L"1", L"4"}},
        {SortSize, {L"5", L"4", L"1", L"0", L"2", L"3"}},
        {SortSizeDesc, {L"5", L"3", L"4", L"1", L"0", L"2"}},
        {SortNone, {L"5", L"3", L"4", L"1", L"0", L"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        place_rows(rows, file_item_order(rows, c.order));
        EXPECT_EQ(ids(rows), c.ids);
    }
}

}  // namespace
