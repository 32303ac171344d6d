#pragma once
// The play modes and the explorer's sort orders, and the names under which the settings file stores
// them. Lookups compare the whole name exactly (case matters, no trimming); the table order decides which
// row wins.
#include <string>

enum PlaybackMode : int {
    SingleOnce = 0,
    SingleRepeat = 1,
    PlaylistOnce = 2,
    PlaylistRepeat = 3,
    PlaylistShuffle = 4,
};

enum SortOrder : int {
    SortNone = 0,
    SortName = 1,
    SortDate = 2,
    SortSize = 3,
    SortNameDesc = 4,
    SortDateDesc = 5,
    SortSizeDesc = 6,
};

// True with the row's name in `out` when the value has a row (out untouched otherwise).
bool playback_mode_name(int mode, std::wstring& out);
bool sort_order_name(int order, std::wstring& out);
// True with the row's value in `out` when a row's name equals the whole text (out untouched otherwise).
bool parse_playback_mode(int& out, const std::wstring& text);
bool parse_sort_order(int& out, const std::wstring& text);
