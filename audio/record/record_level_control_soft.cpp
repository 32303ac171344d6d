/*
 * Turns the level into a gain factor and writes the scaled samples to a new buffer, since the
 * input's bytes may be shared with other records. The factor is worked out once per block, so a
 * level change takes effect from the next block.
 */
#include "audio/record/record_level_control_soft.h"

#include <algorithm>

namespace audio {
namespace {

// y0 + (x - x0) (y1 - y0) / (x1 - x0)
double interpolate(double x, double x0, double y0, double x1, double y1) {
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

}  // namespace

void RecordLevelControlSoft::set_level(double level) {
    m_level = std::clamp(level, 0.0, 1.0);
}

double RecordLevelControlSoft::factor_for(double level) {
    // Both lines give 1.0 at 0.5, so the gain has no jump there. Level 0.25 gives 0.05 + 0.25 *
    // 0.95 / 0.5 = 0.525, and 0.75 gives 1 + 0.25 * 9 / 0.5 = 5.5.
    return level < 0.5 ? interpolate(level, 0.0, 0.05, 0.5, 1.0) : interpolate(level, 0.5, 1.0, 1.0, 10.0);
}

PCMData RecordLevelControlSoft::process(const PCMData& in) {
    if (m_level == 0.5 || in.empty()) {
        return in;
    }
    const double f = factor_for(m_level);
    const int length = in.buffer.length();
    SharedBuffer out(length);
    const uint8_t* src = in.buffer.data();
    uint8_t* dst = out.writable_data();
    if (in.bits_per_sample == 8) {
        for (int i = 0; i < length; ++i) {
            // Scaling is done around the 128 midpoint: with factor 5.5, byte 200 becomes 72 * 5.5
            // = 396, is clamped to 127 and stored as 255.
            const double v = std::clamp((src[i] - 128.0) * f, -128.0, 127.0) + 128.0;
            dst[i] = static_cast<uint8_t>(static_cast<unsigned>(v));
        }
    } else {
        int i = 0;
        for (; i + 1 < length; i += 2) {
            const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(src[i] | (src[i + 1] << 8)));
            const int v = static_cast<int>(std::clamp(s * f, -32768.0, 32767.0));
            // The unsigned copy keeps the two's complement bits for splitting into bytes: -2
            // becomes 0xFFFE, stored as FE then FF.
            const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
            dst[i] = static_cast<uint8_t>(u & 0xFF);
            dst[i + 1] = static_cast<uint8_t>(u >> 8);
        }
        if (i < length) {
            dst[i] = src[i];  // a stray byte after the last whole sample
        }
    }
    return PCMData(out, in.channels, in.bits_per_sample, in.sample_rate);
}

}  // namespace audio
