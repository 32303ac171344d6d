// The level filter's sample searches: the four-at-a-time forms against the plain ones over random
// stretches, every start and end, with zeros, equal magnitudes and values past 16 bits.
#include "audio/dsp/sample_search.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The plain forms serve as the reference. Each trial draws new samples and a new threshold, and
// the seed is fixed, so a failing trial can be repeated.
TEST(SampleSearch, FastFormsFindWhatThePlainOnesFind) {
    std::mt19937 random(21);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<int> x(300);
        // A range of 4 gives many zeros and ties, which shows whether both forms choose the same
        // one of several equally loud samples. The other two ranges go beyond 16 bits.
        const int range = trial % 3 == 0 ? 4 : trial % 3 == 1 ? 40000 : 70000;
        for (int& v : x) {
            v = static_cast<int>(random() % static_cast<unsigned>(2 * range + 1)) - range;
            if (trial % 5 == 0 && random() % 4 != 0) {
                v = std::abs(v);  // long half-waves
            }
        }
        const int v = static_cast<int>(random() % static_cast<unsigned>(range + 1));
        for (int from = 1; from < 40; ++from) {
            // Steps of 7 make the stretch length take every remainder modulo 4, so leftovers of
            // each size are tried. The end stays below the vector's size because the louder
            // searches read the sample at end too.
            for (int end = from; end < static_cast<int>(x.size()); end += 7) {
                ASSERT_EQ(audio::first_crossing(x.data(), from, end),
                          audio::first_crossing_plain(x.data(), from, end))
                    << trial << " " << from << " " << end;
                ASSERT_EQ(audio::first_louder(x.data(), from, end, v),
                          audio::first_louder_plain(x.data(), from, end, v));
                ASSERT_EQ(audio::last_louder(x.data(), from, end, v),
                          audio::last_louder_plain(x.data(), from, end, v));
                for (int limit : {from + 1, (from + end) / 2 + 1, end}) {
                    const audio::HalfWave fast = audio::scan_half_wave(x.data(), from, end, limit);
                    const audio::HalfWave plain = audio::scan_half_wave_plain(x.data(), from, end, limit);
                    ASSERT_EQ(fast.end, plain.end) << trial << " " << from << " " << end << " " << limit;
                    ASSERT_EQ(fast.loudest_at, plain.loudest_at)
                        << trial << " " << from << " " << end << " " << limit;
                }
            }
        }
    }
}

// first_crossing leaves its end out and returns it when nothing is found. The louder searches
// include both bounds, and their answer for "none" is one step outside the range: end + 1 for the
// first, from - 1 for the last.
TEST(SampleSearch, EdgesOfTheRanges) {
    const std::vector<int> x = {5, 3, 0, -2, -9, 4, 4, 7, 1};
    EXPECT_EQ(audio::first_crossing(x.data(), 1, 9), 2);  // touching 0 ends a half-wave
    EXPECT_EQ(audio::first_crossing(x.data(), 4, 9), 5);  // a change of sign
    EXPECT_EQ(audio::first_crossing(x.data(), 6, 9), 9);  // none: the end
    EXPECT_EQ(audio::first_louder(x.data(), 0, 8, 8), 4);
    EXPECT_EQ(audio::first_louder(x.data(), 5, 8, 8), 9);
    // Louder means strictly greater in magnitude: the samples of 4 do not count against a
    // threshold of 4, but the 7 at index 7 does.
    EXPECT_EQ(audio::last_louder(x.data(), 0, 8, 4), 7);
    EXPECT_EQ(audio::last_louder(x.data(), 5, 6, 4), 4);
    EXPECT_EQ(audio::first_louder(x.data(), 3, 2, 0), 3);  // empty range
}

}  // namespace
