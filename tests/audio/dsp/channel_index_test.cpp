// The level filter's channel index: the vector build against the plain one, and every search against the
// plain sample searches over random stretches (zeros, equal magnitudes, values past 16 bits, long
// half-waves), every start and end, across block and word boundaries.
#include "audio/dsp/channel_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "audio/dsp/sample_search.h"

namespace {

using audio::ChannelIndex;

// Makes a stretch whose character follows from `trial`. The remainders by 3, 5 and 7 are
// independent, so over many trials the ranges, long half-waves and added zeros occur in different
// combinations.
std::vector<int> random_stretch(std::mt19937& random, int trial, int size) {
    std::vector<int> x(static_cast<size_t>(size));
    // A range of 4 allows only -4 to 4, which makes zeros and equal magnitudes frequent; the other
    // two go past 16 bits.
    const int range = trial % 3 == 0 ? 4 : trial % 3 == 1 ? 40000 : 70000;
    for (int& v : x) {
        v = static_cast<int>(random() % static_cast<unsigned>(2 * range + 1)) - range;
        // About seven samples in eight lose their sign, so negative ones become rare and crossings
        // lie far apart.
        if (trial % 5 == 0 && random() % 8 != 0) {
            v = std::abs(v);  // long half-waves
        }
        if (trial % 7 == 0 && random() % 3 == 0) {
            v = 0;
        }
    }
    return x;
}

TEST(ChannelIndex, TheVectorBuildMakesThePlainIndex) {
    std::mt19937 random(5);
    // The sizes sit on and beside multiples of 8 and 64, and 1031 is 16 * 64 + 7. Size 0 must
    // build too, though an empty vector's data pointer may be null.
    for (int size : {0, 1, 5, 8, 9, 63, 64, 65, 127, 128, 200, 1000, 1031}) {
        for (int trial = 0; trial < 6; ++trial) {
            const std::vector<int> x = random_stretch(random, trial, size);
            ChannelIndex fast;
            ChannelIndex plain;
            fast.build(x.data(), size);
            plain.build_plain(x.data(), size);
            EXPECT_TRUE(fast == plain) << size << " " << trial;
        }
    }
}

TEST(ChannelIndex, SearchesFindWhatThePlainSampleSearchesFind) {
    std::mt19937 random(22);
    for (int trial = 0; trial < 30; ++trial) {
        const int size = 300 + trial * 7;
        const std::vector<int> x = random_stretch(random, trial, size);
        ChannelIndex index;
        index.build(x.data(), size);
        const int range = trial % 3 == 0 ? 4 : 40000;
        // A crossing at m compares samples m - 1 and m, so the first start is 1. Every start up to
        // 140 is tried, past two whole runs of 64, then every thirteenth to save time.
        for (int from = 1; from < size; from += from < 140 ? 1 : 13) {
            const int v = static_cast<int>(random() % static_cast<unsigned>(range + 1));
            // The first `end` equals `from`, an empty stretch: with `from` 5, `to` is 4, and the
            // searches must agree on finding nothing.
            for (int end = from; end <= size; end += 11) {
                const int to = end - 1;
                ASSERT_EQ(index.first_crossing(from, end), audio::first_crossing_plain(x.data(), from, end))
                    << trial << " " << from << " " << end;
                // The fallback handed to `last_crossing` is -7, which cannot be mistaken for a
                // sample's index. The loop keeps the latest crossing, or -7 if there is none.
                int last = -7;
                for (int m = from; m < end; ++m) {
                    last = audio::crosses(x[m - 1], x[m]) ? m : last;
                }
                ASSERT_EQ(index.last_crossing(from, end, -7), last) << trial << " " << from << " " << end;
                ASSERT_EQ(index.first_louder(from, to, v), audio::first_louder_plain(x.data(), from, to, v))
                    << trial << " " << from << " " << to << " " << v;
                ASSERT_EQ(index.last_louder(from, to, v), audio::last_louder_plain(x.data(), from, to, v))
                    << trial << " " << from << " " << to << " " << v;
            }
            // Limits just after the start, past 8 and past 64 samples, and at the end of the data;
            // those beyond the data are skipped.
            for (int limit : {from + 1, from + 9, from + 70, size}) {
                if (limit > size) {
                    continue;
                }
                const audio::HalfWave mine = index.half_wave(from, limit);
                const audio::HalfWave plain = audio::scan_half_wave_plain(x.data(), from, size, limit);
                ASSERT_EQ(mine.end, plain.end) << trial << " " << from << " " << limit;
                // Where several samples share the greatest magnitude, as often happens with range
                // 4, both must also choose the same one.
                ASSERT_EQ(mine.loudest_at, plain.loudest_at) << trial << " " << from << " " << limit;
            }
        }
    }
}

}  // namespace
