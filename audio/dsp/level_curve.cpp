/*
 * Builds a table of 256 output levels from the curve, the gate and the limit, and reads it with
 * linear interpolation. The order of the steps matters: the gate's ramp aims at the curve's own
 * value, and the limit then presses what both have produced.
 */
#include "audio/dsp/level_curve.h"

#include <algorithm>
#include <cmath>

namespace audio {

void LevelCurve::set_identity() {
    for (int i = 0; i < kSize; ++i) {
        m_entries[static_cast<size_t>(i)] = i + 1;
    }
    m_identity = true;
}

bool LevelCurve::set(int curve, int gate, int limit) {
    if (curve < -256 || curve > 256 || gate < 0 || gate > 256 || limit < 0 || limit > 256) {
        return false;
    }
    if (curve == 0 && gate == 0 && limit == 0) {
        set_identity();
        return true;
    }
    m_identity = false;
    auto& e = m_entries;
    for (int i = 0; i < kSize; ++i) {
        const double x = (i + 1) / 256.0;
        if (curve > 0) {
            const double p = 1 + curve * 0.03125;
            e[static_cast<size_t>(i)] = static_cast<int>(256 * std::pow(1 - std::pow(1 - x, p), 1 / p));
        } else {
            const double p = 1 - curve * 0.03125;
            e[static_cast<size_t>(i)] = 256 - static_cast<int>(256 * std::pow(1 - std::pow(x, p), 1 / p));
        }
    }
    // Gate: silence below it, then a straight ramp that meets the curve.
    const int idx = static_cast<int>(16 * std::sqrt(static_cast<double>(gate)) + 1.0);
    const int meet = e[static_cast<size_t>(std::min(idx, kSize - 1))];
    for (int i = 0; i < std::min(gate, kSize); ++i) {
        e[static_cast<size_t>(i)] = 0;
    }
    // idx is above gate over the whole range, so the divisor is never zero. Gate 64 on a straight
    // curve gives idx 129 and meet 130, so entry 96 becomes 32 x 130 / 65 = 64.
    for (int i = gate; i < std::min(idx, kSize); ++i) {
        e[static_cast<size_t>(i)] = ((i - gate) * meet) / (idx - gate);
    }
    // Limit: levels above the knee h keep only part of their height above it.
    const int h = (256 - limit) * (256 - limit) / 256;
    for (int& v : e) {
        if (v > h) {
            // Limit 128 gives h = 64 and turns 256 into 64 + 192 x 64 / 192 + 1 = 129. Limit 0
            // gives h = 256, which no entry exceeds, so the zero divisor is not reached.
            v = h + ((v - h) * (256 - h - limit)) / (256 - h) + 1;
        }
    }
    return true;
}

int64_t LevelCurve::map(int magnitude) const {
    const int a = std::clamp(magnitude, 0, 32768);
    const int index = a / 128;
    const int frac = a % 128;
    const int64_t lower =
        index == 0 ? 0 : static_cast<int64_t>(m_entries[static_cast<size_t>(index - 1)]) * 128;
    const int64_t upper =
        index >= kSize ? 32768 : static_cast<int64_t>(m_entries[static_cast<size_t>(index)]) * 128;
    // The weights add up to 128 and the last factor is 128, together 2^14: in the identity, 200
    // gives (56 x 128 + 72 x 256) x 128 = 200 x 16384.
    return ((128 - frac) * lower + frac * upper) * 128;
}

}  // namespace audio
