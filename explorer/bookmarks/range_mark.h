#pragma once
// One row of the bookmarks form: a mark's start and the length of its range (reader units), its name,
// whether it is on the play list, and the time texts of its start and end, made once from the reader.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/file_reader.h"

// "mm:ss:hh" (minutes, seconds, hundredths) of a time in seconds; with `hours` "h:mm:ss:hh", so that
// marks of files an hour long or more are told apart (without it the hour is dropped).
std::wstring mark_time_text(double seconds, bool hours = false);

struct RangeMark {
    RangeMark(int32_t start, int32_t length, const std::wstring& name, bool play, audio::FileReader& reader);

    int32_t start = 0;
    int32_t length = 0;
    std::wstring end_text;
    std::wstring start_text;
    std::wstring name;
    bool play = false;
};

// The length of row `index`'s range: up to the nearest later start of any row, else to `total`.
int32_t row_range_length(const std::vector<RangeMark>& rows, size_t index, int32_t total);
