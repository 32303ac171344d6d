/*
 * Turns a command's argument text into usable values: the text is cut at its commas into
 * width-checked strings, and single strings are then read as a number or a flag. The cutting, the
 * path check and the format lookup can refuse their input, while the number and flag readers fall
 * back to 0 or false. No state is kept between calls.
 */
#include "app/today/today_fields.h"

#include <array>
#include <climits>

namespace today {

std::optional<std::vector<std::wstring>> split_fields(const std::wstring& text,
                                                      const std::vector<std::size_t>& widths) {
    std::vector<std::wstring> fields(widths.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // Being past the end, not at it, means the last field was taken. "a,b" with three widths
        // moves `at` through 0, 2 and 4, so the third field stays empty; "a," with one width stops
        // at 2, and the empty field after the comma makes the text refused.
        if (at > text.size()) {
            break;
        }
        const std::size_t comma = text.find(L',', at);
        const std::size_t end = comma == std::wstring::npos ? text.size() : comma;
        if (end - at > widths[i]) {
            return std::nullopt;
        }
        fields[i] = text.substr(at, end - at);
        at = comma == std::wstring::npos ? text.size() + 1 : comma + 1;
    }
    if (at <= text.size()) {
        return std::nullopt;  // text left over: a field held a comma
    }
    return fields;
}

int parse_number_field(const std::wstring& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == L' ' || field[i] == L'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == L'-' || field[i] == L'+')) {
        negative = field[i] == L'-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i) {
        value = value * 10 + (field[i] - L'0');
        // Held one above INT_MAX, so a long digit run cannot overflow and "-2147483648" still
        // comes out exact; without the sign it becomes 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    return static_cast<int>(value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value));
}

bool is_show_flag(const std::wstring& field) {
    return field == L"y";
}

bool path_fits_field(const std::wstring& path) {
    return path.size() <= kPathWidth && path.find(L',') == std::wstring::npos;
}

std::optional<TodayRecordingFormat> today_recording_format(int number) {
    static constexpr std::array<TodayRecordingFormat, 9> kFormats{{
        {L"mp3", 1, 16, 8000, 16000},
        {L"mp3", 1, 16, 11025, 16000},
        {L"mp3", 1, 16, 11025, 32000},
        {L"mp3", 1, 16, 22050, 32000},
        {L"PCM", 1, 8, 11025, 0},
        {L"PCM", 1, 16, 11025, 0},
        {L"PCM", 1, 8, 22050, 0},
        {L"PCM", 1, 16, 22050, 0},
        {L"PCM", 1, 8, 44100, 0},
    }};
    if (number < 0 || number >= static_cast<int>(kFormats.size())) {
        return std::nullopt;
    }
    return kFormats[static_cast<std::size_t>(number)];
}

}  // namespace today
