// The level filter's gain on a stretch: the vector form against the plain one, for the gains the curve
// gives (0 up to 2^29 in Q14) and past 32 bits, over samples of 16 bits and beyond, every stretch length
// around the vector step.
#include "audio/dsp/gain_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(GainKernels, TheVectorFormGivesThePlainFormsSamples) {
    std::mt19937 random(17);
    for (const int64_t gain : {int64_t{0}, int64_t{1}, int64_t{16384}, int64_t{5000}, int64_t{1} << 29,
                               int64_t{0x7FFFFFFF}, int64_t{1} << 33}) {
        for (int count = 0; count < 40; ++count) {
            std::vector<int> samples(static_cast<size_t>(count));
            for (int& v : samples) {
                v = static_cast<int>(random() % 262145) - 131072;
            }
            if (count > 3) {
                samples[1] = 32767;
                samples[2] = -32768;
                samples[3] = -1;
            }
            std::vector<int> plain = samples;
            audio::apply_gain(samples.data(), count, gain);
            audio::apply_gain_plain(plain.data(), count, gain);
            ASSERT_EQ(samples, plain) << gain << " " << count;
        }
    }
}

}  // namespace

namespace {

TEST(GainKernels, TheVectorRampGivesThePlainRampsSamples) {
    std::mt19937 random(18);
    const int64_t gains[] = {0, 1, 9000, 16384, 40000, int64_t{1} << 20, int64_t{1} << 29};
    for (const int64_t from : gains) {
        for (const int64_t to : gains) {
            for (int count : {0, 1, 7, 8, 9, 17, 100, 4410, 20000}) {
                std::vector<int> samples(static_cast<size_t>(count));
                for (int& v : samples) {
                    v = static_cast<int>(random() % 140001) - 70000;
                }
                std::vector<int> plain = samples;
                audio::apply_ramp(samples.data(), count, from, to);
                audio::apply_ramp_plain(plain.data(), count, from, to);
                ASSERT_EQ(samples, plain) << from << " " << to << " " << count;
            }
        }
    }
}

}  // namespace
