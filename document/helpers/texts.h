#pragma once
// Short texts the views and message templates share: two-digit numbers, a replace-all for message
// templates, file sizes, schedule times and durations.
#include <cstdint>
#include <string>

#include "foundation/date_time.h"

// "%d" of n with a leading "0" for one character, cut to the last two characters when longer
// (2007 gives "07", 125 gives "25").
std::wstring two_digit_text(int n);
// Every occurrence of `pattern` replaced, searching on behind each replacement (so a replacement that
// holds the pattern is not replaced again). An empty pattern changes nothing.
std::wstring replace_all(const std::wstring& text, const std::wstring& pattern,
                         const std::wstring& replacement);
// "" for 0; below 1024 (negative included) the bytes + "B"; below 1 MiB whole KiB + "K"; else whole MiB,
// "," and the tenths digit + "M" (1.5 MiB gives "1,5M"). 64-bit, so files of 2 GiB and more show right.
std::wstring size_text(int64_t size);
// "HH:MM,  MM/DD/YY" (a comma and two blanks), e.g. "14:05,  03/27/07".
std::wstring schedule_time_text(const DateTime& time);
// Whole seconds as "HH:MM:SS", each part two digits (hours of 100 or more keep their last two).
std::wstring duration_text(double seconds);
