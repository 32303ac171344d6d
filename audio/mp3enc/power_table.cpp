/*
 * Fills the table behind mp3_power on first use, small magnitudes straight from the formula and
 * larger ones as chords between segment end points.
 */
#include "audio/mp3enc/power_table.h"

#include <cmath>

namespace {

// 2^22 is 256 x 2^14, so the shift by 14 in mp3_power leaves the factor 256 of the exact entries.
long double scaled_power(long double v) {
    return std::pow(2.0L, 22) * std::pow(v, 0.75L);
}

}  // namespace

const Mp3PowerTable& mp3_power_table() {
    static const Mp3PowerTable table = [] {
        Mp3PowerTable t;
        for (int v = 0; v < kMp3PowerExactBelow; ++v) {
            t.exact[v] =
                static_cast<uint64_t>(std::llround(256.0L * std::pow(static_cast<long double>(v), 0.75L)));
        }
        // Magnitudes below 2^4 use the exact entries, so segments 0 to 31 stay zero and unread.
        for (int m = 4; m < kMp3PowerTopBit; ++m) {
            for (int j = 0; j < 8; ++j) {
                const long double a = std::ldexp(1.0L + j / 8.0L, m);
                const long double b = std::ldexp(1.0L + (j + 1) / 8.0L, m);
                const long double slope = (scaled_power(b) - scaled_power(a)) / (b - a);
                // The power curve is concave from 0, so the intercept is positive and fits an
                // unsigned value.
                t.segments[8 * m + j] = {static_cast<uint64_t>(slope),
                                         static_cast<uint64_t>(scaled_power(a) - slope * a)};
            }
        }
        return t;
    }();
    return table;
}
