/*
 * Measures each block under the stage lock that on_data or get_data already holds, and returns it
 * untouched. One pass over the first channel finds the highest sample and the last frame above the
 * threshold. The silence time carries over from block to block, while the level is replaced by
 * each block that has frames and a positive rate.
 */
#include "audio/record/level_meter_record.h"

#include <algorithm>

namespace audio {

LevelMeterRecord::LevelMeterRecord(double silence_limit) : m_silence_limit(silence_limit) {}

void LevelMeterRecord::set_threshold(double threshold) {
    liba::Lock lock(stage_lock());
    m_threshold = threshold;
}

double LevelMeterRecord::get_level() {
    liba::Lock lock(stage_lock());
    return m_level;
}

double LevelMeterRecord::get_silence_time() {
    liba::Lock lock(stage_lock());
    return m_silence_time;
}

bool LevelMeterRecord::is_silence_too_long() {
    liba::Lock lock(stage_lock());
    return m_silence_time > m_silence_limit;
}

PCMData LevelMeterRecord::process(const PCMData& block) {
    const int n = block.frame_count();
    if (n == 0 || block.sample_rate <= 0) {
        return block;
    }
    const bool wide = block.bits_per_sample == 16;
    // The threshold is scaled to sample units and truncated: 0.1 becomes 3276 for 16-bit and 12
    // for 8-bit samples.
    const int t = static_cast<int>(m_threshold * (wide ? 32767.0 : 127.0));
    const int align = block.block_align();
    const uint8_t* data = block.buffer.data();
    int peak = 0;
    // n is no valid frame index, so it marks a block in which no frame was above the threshold.
    int last = n;
    for (int i = 0; i < n; ++i) {
        const uint8_t* frame = data + static_cast<size_t>(i) * align;
        const int s =
            wide ? static_cast<int16_t>(static_cast<uint16_t>(frame[0] | (frame[1] << 8))) : frame[0] - 128;
        peak = std::max(peak, s);
        if (s > t) {
            last = i;
        }
    }
    m_level = peak / (wide ? 32767.0 : 127.0);
    const double rate = block.sample_rate;
    // A block without a loud frame adds its whole length; otherwise the time restarts at the last
    // loud one. With n = 1000, last = 400 and 8000 Hz it becomes 600 / 8000 = 0.075 s.
    m_silence_time = last == n ? m_silence_time + n / rate : (n - last) / rate;
    return block;
}

}  // namespace audio
