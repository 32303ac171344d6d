/*
 * Formats mark times and works out how far a mark's range reaches. A RangeMark makes its texts
 * only in its constructor, so a changed start or length needs a new row, while name and play flag
 * may be changed in place.
 */
#include "explorer/bookmarks/range_mark.h"

#include <cmath>
#include <optional>

#include "document/helpers/texts.h"

std::wstring mark_time_text(double seconds, bool hours) {
    // NaN fails both comparisons, so it needs the isfinite test.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9) {
        seconds = 0;  // no real position is out there; never convert such a value to an integer
    }
    const auto s = static_cast<long long>(seconds);
    // For 3725.5 seconds this gives 02:05:50, and 1:02:05:50 with hours.
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int secs = static_cast<int>(s % 60);
    const int hundredths = static_cast<int>(static_cast<long long>(seconds * 100.0) % 100);
    std::wstring text =
        two_digit_text(minutes) + L":" + two_digit_text(secs) + L":" + two_digit_text(hundredths);
    if (hours) {
        text = std::to_wstring(s / 3600) + L":" + text;
    }
    return text;
}

RangeMark::RangeMark(int32_t start_units, int32_t length_units, const std::wstring& mark_name,
                     bool on_play_list, audio::FileReader& reader)
    : start(start_units), length(length_units), name(mark_name), play(on_play_list) {
    // The file's length decides, not the mark's time, so all rows of one file have the same
    // format.
    const bool hours = reader.get_length_seconds() >= 3600.0;
    start_text = mark_time_text(reader.units_to_seconds(start), hours);
    end_text = mark_time_text(reader.units_to_seconds(start + length), hours);
}

int32_t row_range_length(const std::vector<RangeMark>& rows, size_t index, int32_t total) {
    const int32_t start = rows[index].start;
    std::optional<int32_t> next;
    for (const RangeMark& row : rows) {
        // Rows may be in any order, and equal starts are passed over. With starts 0, 300, 120 and
        // a total of 500, row 0 gets 120 and row 1 gets 200.
        if (row.start > start && (!next || row.start < *next)) {
            next = row.start;
        }
    }
    return (next ? *next : total) - start;
}
