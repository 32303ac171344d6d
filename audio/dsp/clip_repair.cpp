/*
 * Works in two phases: the samples are first only read, to gather the runs and estimate their
 * apexes, and are written only if the highest apex passes full scale. That apex sets one scale for
 * the whole range, so several runs keep their proportions. Samples outside the runs are then
 * scaled in place, while each run is redrawn from the unscaled neighbours and slopes saved in its
 * Run, since the scaling may already have changed those neighbours.
 */
#include "audio/dsp/clip_repair.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace audio {

namespace {

constexpr int kCap = 49152;  // the highest apex an estimate may reach

struct Run {
    int value = 0;  // 32767 or -32768
    int first = 0;  // frame of its first sample
    int length = 0;
    int p1 = 0, q1 = 0;  // magnitudes of the samples next to it
    int s1 = 0, s2 = 0;  // slopes before and after
    double apex_at = 0;  // x: apex position counted from p1
    double peak = 0;     // estimated, capped
    bool capped = false;
};

}  // namespace

void repair_clipped_half_wave(int* samples, int frames, int from, int to) {
    auto at = [samples](int frame) -> int& { return samples[frame]; };
    std::vector<Run> runs;
    for (int i = from; i < to;) {
        const int c = at(i);
        if (c != 32767 && c != -32768) {
            ++i;
            continue;
        }
        int last = i;
        int j = i + 1;
        // One differing sample between clipped ones is bridged: 32767, 32767, 32000, 32767 is a
        // single run of length 4. Two in a row end the run.
        while (j < to && (at(j) == c || (j + 1 < to && at(j + 1) == c))) {
            if (at(j) == c) {
                last = j;
            }
            ++j;
        }
        const int n = last - i + 1;
        // The arc needs two neighbours on each side to tell its slopes.
        if (n > 2 && i >= 2 && last + 2 < frames) {
            Run r;
            r.value = c;
            r.first = i;
            r.length = n;
            const int p1 = at(i - 1), p2 = at(i - 2), q1 = at(last + 1), q2 = at(last + 2);
            r.s1 = std::max(std::abs(p1 - p2), std::abs(c - p1));
            r.s2 = std::max(std::abs(q1 - q2), std::abs(c - q1));
            r.p1 = std::abs(p1);
            r.q1 = std::abs(q1);
            if (r.s1 + r.s2 > 0) {
                // The apex is where two parabolas meet at zero slope: p1 + s1 x / 2 = q1 + s2 (n +
                // 1 - x) / 2. With p1 = q1 = 30000, s1 = s2 = 4000 and n = 3, x is 2 and the
                // estimate 34000.
                r.apex_at = (2.0 * (r.q1 - r.p1) + (n + 1.0) * r.s2) / (r.s1 + r.s2);
                const double estimate = r.p1 + 0.5 * r.s1 * r.apex_at;
                r.capped = estimate >= kCap;
                r.peak = std::min<double>(estimate, kCap);
                runs.push_back(r);
            }
        }
        i = last + 1;
    }
    if (runs.empty()) {
        return;
    }
    const Run& top = *std::max_element(runs.begin(), runs.end(),
                                       [](const Run& a, const Run& b) { return a.peak < b.peak; });
    const int magnitude = top.value > 0 ? 32767 : 32768;
    if (top.peak <= magnitude) {
        return;
    }
    const long long scale = static_cast<long long>(magnitude) * 16384 / static_cast<long long>(top.peak);
    std::vector<bool> in_run(static_cast<size_t>(to - from), false);
    for (const Run& r : runs) {
        std::fill_n(in_run.begin() + (r.first - from), r.length, true);
    }
    for (int i = from; i < to; ++i) {
        if (!in_run[static_cast<size_t>(i - from)]) {
            at(i) = static_cast<int>(at(i) * scale / 16384);
        }
    }
    for (const Run& r : runs) {
        const int big_n = r.length + 1;  // q1's position, counted from p1 at 0
        double x = r.apex_at;
        double z = x;
        if (r.capped) {
            // Each arc now peaks where it reaches the cap, which leaves the plateau between x and
            // z.
            x = r.s1 > 0 ? 2.0 * (kCap - r.p1) / r.s1 : 0;
            z = r.s2 > 0 ? big_n - 2.0 * (kCap - r.q1) / r.s2 : big_n;
        }
        const int sign = r.value > 0 ? 1 : -1;
        for (int l = 1; l < big_n; ++l) {
            double v;
            if (l <= x) {
                // Neither arc can divide by zero: here x >= l >= 1, and the falling one has z < l
                // < big_n.
                v = r.p1 + static_cast<double>(r.s1) * l - (r.s1 * l / 2) * l / x;
            } else if (l <= z) {
                v = kCap;
            } else {
                const int d = big_n - l;
                v = r.q1 + static_cast<double>(r.s2) * d - (r.s2 * d / 2) * d / (big_n - z);
            }
            // An uncapped apex can lie outside the run, so the redrawn values are bounded here.
            v = std::clamp(v, 0.0, static_cast<double>(kCap));
            at(r.first + l - 1) = sign * static_cast<int>(v * static_cast<double>(scale) / 16384);
        }
    }
}

}  // namespace audio
