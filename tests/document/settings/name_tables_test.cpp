/*
 * Checks that playback modes and sort orders translate between number and stored name in both
 * directions, and that a failed lookup leaves the caller's output as it was.
 */
#include "document/settings/name_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(NameTables, ValuesAndNamesMatchBothWays) {
    const struct {
        bool sort;
        int value;
        const wchar_t* name;
    } rows[] = {
        {false, 0, L"SingleOnce"},
        {false, 1, L"SingleRepeat"},
        {false, 2, L"PlaylistOnce"},
        {false, 3, L"PlaylistRepeat"},
        {false, 4, L"PlaylistShuffle"},
        {true, 0, L"NONE"},
        {true, 1, L"NAME"},
        {true, 2, L"DATE"},
        {true, 3, L"SIZE"},
        {true, 4, L"NAME_DESC"},
        {true, 5, L"DATE_DESC"},
        {true, 6, L"SIZE_DESC"},
    };
    for (const auto& row : rows) {
        std::wstring name;
        // Starts at -1, which no row uses, so a parse that reports success without storing a value
        // is caught.
        int value = -1;
        EXPECT_TRUE(row.sort ? sort_order_name(row.value, name) : playback_mode_name(row.value, name));
        EXPECT_EQ(name, row.name);
        EXPECT_TRUE(row.sort ? parse_sort_order(value, row.name) : parse_playback_mode(value, row.name));
        EXPECT_EQ(value, row.value) << row.name;
    }
}

TEST(NameTables, LookupsAreExact) {
    // 42 belongs to neither table, so it shows that wrong case, a trailing space and an empty name
    // all leave the output alone.
    int value = 42;
    EXPECT_FALSE(parse_playback_mode(value, L"playlistshuffle"));
    EXPECT_FALSE(parse_sort_order(value, L"NAME "));
    EXPECT_FALSE(parse_sort_order(value, L""));
    EXPECT_EQ(value, 42);
    std::wstring name = L"kept";
    EXPECT_FALSE(playback_mode_name(5, name));
    EXPECT_FALSE(sort_order_name(-1, name));
    EXPECT_EQ(name, L"kept");
}

}  // namespace
