#pragma once
// The comma-separated argument texts of the Today commands. A field longer than its width, or a text
// with more fields than the command takes (a path holding ","), is refused as a whole: cutting it would
// make the path name another file and read the flags out of the path's own characters.
#include <optional>
#include <string>
#include <vector>

namespace today {

constexpr std::size_t kPathWidth = 200;
constexpr std::size_t kNumberWidth = 20;
constexpr std::size_t kFlagWidth = 1;

// Splits `text` into exactly widths.size() fields (missing trailing fields are empty). Nothing when a
// field exceeds its width or more fields follow than widths were given.
std::optional<std::vector<std::wstring>> split_fields(const std::wstring& text,
                                                      const std::vector<std::size_t>& widths);
// Leading blanks, an optional sign, decimal digits; what follows is ignored; no digits gives 0.
int parse_number_field(const std::wstring& field);
bool is_show_flag(const std::wstring& field);

// Whether a path can travel in a path field: not longer than the width and without ",".
bool path_fits_field(const std::wstring& path);

struct TodayRecordingFormat {
    const wchar_t* codec;
    int channels;
    int bits;
    int sample_rate;
    int bit_rate;
};
// The record command's formats 0 to 8; nothing for any other number.
std::optional<TodayRecordingFormat> today_recording_format(int number);

}  // namespace today
