/*
 * Turns numbers, sizes, times and durations into short display text, and replaces text within
 * strings. two_digit_text is the base of the time and duration texts, and of the dates in file and
 * folder names, so a change to its padding or cutting shows in all of them.
 */
#include "document/helpers/texts.h"

#include <cmath>
#include <limits>

#include "foundation/text_conversion.h"

std::wstring two_digit_text(int n) {
    std::wstring text;
    liba::append_number(text, n);
    if (text.size() == 1) {
        return L"0" + text;
    }
    // Longer numbers keep their last two digits, which shortens a year: 2007 becomes "07".
    return text.substr(text.size() - 2);
}

std::wstring replace_all(const std::wstring& text, const std::wstring& pattern,
                         const std::wstring& replacement) {
    // An empty pattern matches at every position, so the loop below would not end properly.
    if (pattern.empty()) {
        return text;
    }
    std::wstring result = text;
    // The search resumes behind the inserted text, so a replacement containing the pattern is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = result.find(pattern); at != std::wstring::npos;
         at = result.find(pattern, at + replacement.size())) {
        result.replace(at, pattern.size(), replacement);
    }
    return result;
}

std::wstring size_text(int64_t size) {
    constexpr int64_t kKiB = 1024;
    constexpr int64_t kMiB = 1024 * 1024;
    if (size == 0) {
        return {};
    }
    if (size < kKiB) {
        return liba::to_wstring(std::to_string(size).c_str()) + L"B";
    }
    if (size < kMiB) {
        return liba::to_wstring(std::to_string(size / kKiB).c_str()) + L"K";
    }
    const int64_t whole = size / kMiB;
    // The tenths are cut, not rounded, so they stay within 0 to 9: 1572864 bytes give 15 - 10 = 5
    // and "1,5M", and one byte under 2 MiB gives "1,9M".
    const int tenths = static_cast<int>(static_cast<double>(size) * 10.0 / static_cast<double>(kMiB) -
                                        10.0 * static_cast<double>(whole));
    return liba::to_wstring(std::to_string(whole).c_str()) + L"," +
           liba::to_wstring(std::to_string(tenths).c_str()) + L"M";
}

std::wstring schedule_time_text(const DateTime& time) {
    return two_digit_text(time.hour()) + L":" + two_digit_text(time.minute()) + L",  " +
           two_digit_text(time.month()) + L"/" + two_digit_text(time.day()) + L"/" +
           two_digit_text(time.year());
}

std::wstring duration_text(double seconds) {
    // Out-of-range and NaN durations (a broken reader's answer) show as zero rather than being cut to
    // an int, which would be undefined.
    int s = 0;
    if (std::isfinite(seconds) && seconds > 0.0 &&
        seconds < static_cast<double>(std::numeric_limits<int>::max())) {
        s = static_cast<int>(seconds);
    } else if (std::isfinite(seconds) && seconds < 0.0 &&
               seconds > static_cast<double>(std::numeric_limits<int>::min())) {
        s = static_cast<int>(seconds);
    }
    // Fractions are already dropped: 3725.9 seconds become 3725 and show as "01:02:05".
    return two_digit_text(s / 3600) + L":" + two_digit_text(s % 3600 / 60) + L":" + two_digit_text(s % 60);
}
