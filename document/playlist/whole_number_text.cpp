/*
 * Turns numbers into whole-number text and reads them back. Writing rounds only where a value
 * misses a whole number by a tiny error; the rest is truncated.
 */
#include "document/playlist/whole_number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "foundation/text_conversion.h"
#include "foundation/text_parsing.h"

namespace playlist {

std::wstring whole_number_text(double value) {
    int64_t whole = 0;
    if (std::isnan(value)) {
        whole = 0;
    } else if (value >= 9.2e18) {
        whole = std::numeric_limits<int64_t>::max();
    } else if (value <= -9.2e18) {
        whole = std::numeric_limits<int64_t>::min();
    } else {
        whole = static_cast<int64_t>(value);
    }
    return liba::to_wstring(std::to_string(whole).c_str());
}

std::wstring whole_units_text(double seconds, double units_per_second) {
    const double units = seconds * units_per_second;
    const double nearest = std::round(units);
    // The tolerance grows with the value. 0.29 s at 100 units gives 28.999999999999996, which is
    // within 2.9e-8 of 29 and writes "29"; 1234.5 is half a unit off and writes "1234".
    const bool off_by_rounding = std::abs(units - nearest) <= 1e-9 * std::max(1.0, std::abs(units));
    return whole_number_text(off_by_rounding ? nearest : units);
}

bool parse_number_text(const std::wstring& text, double& out) {
    const wchar_t* first = text.data();
    const wchar_t* last = first + text.size();
    if (liba::skip_spaces(first, last) == last) {
        return false;
    }
    double value = 0.0;
    liba::text_to_double(value, first, last);
    if (!std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace playlist
