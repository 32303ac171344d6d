/*
 * Translates between enum values and their stored names by walking small tables in both
 * directions. Each public function only picks the table; the two helpers do the search and leave
 * the output alone when no row fits. Both directions share the rows, so a name that is written
 * also reads back to the same value.
 */
#include "document/settings/name_tables.h"

#include "foundation/text_conversion.h"

namespace {

struct NameRow {
    int value;
    const char* name;  // null ends the table
};

// The last row must stay: the searches have no length and stop at its null name. Its 0 is also the
// value of SingleOnce, but the name is tested before the value, so it never matches.
constexpr NameRow kPlaybackModes[] = {
    {PlaylistOnce, "PlaylistOnce"}, {PlaylistRepeat, "PlaylistRepeat"}, {PlaylistShuffle, "PlaylistShuffle"},
    {SingleOnce, "SingleOnce"},     {SingleRepeat, "SingleRepeat"},     {0, nullptr},
};

// "NAME_DESC" is our own name for the descending name order; files from the handheld never held it.
constexpr NameRow kSortOrders[] = {
    {SortNone, "NONE"},          {SortDate, "DATE"}, {SortDateDesc, "DATE_DESC"}, {SortName, "NAME"},
    {SortNameDesc, "NAME_DESC"}, {SortSize, "SIZE"}, {SortSizeDesc, "SIZE_DESC"}, {0, nullptr},
};

bool name_of(const NameRow* table, int value, std::wstring& out) {
    for (const NameRow* row = table; row->name != nullptr; ++row) {
        if (row->value == value) {
            out = liba::to_wstring(row->name);
            return true;
        }
    }
    return false;
}

bool value_of(const NameRow* table, int& out, const std::wstring& text) {
    for (const NameRow* row = table; row->name != nullptr; ++row) {
        // The whole text is compared, so "DATE" does not match the "DATE_DESC" row and "date"
        // matches nothing.
        if (liba::to_wstring(row->name) == text) {
            out = row->value;
            return true;
        }
    }
    return false;
}

}  // namespace

bool playback_mode_name(int mode, std::wstring& out) {
    return name_of(kPlaybackModes, mode, out);
}
bool sort_order_name(int order, std::wstring& out) {
    return name_of(kSortOrders, order, out);
}
bool parse_playback_mode(int& out, const std::wstring& text) {
    return value_of(kPlaybackModes, out, text);
}
bool parse_sort_order(int& out, const std::wstring& text) {
    return value_of(kSortOrders, out, text);
}
