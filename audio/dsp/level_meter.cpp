/*
 * Stores the peaks of each passing block and looks up the one that belongs to the moment being
 * heard. Records form a gapless timeline from m_front_start: drop_heard removes those whose time
 * has run out and moves the start on by their duration. Both process and get_level prune this way
 * before they use the history. A pause freezes the time that now() returns.
 */
#include "audio/dsp/level_meter.h"

#include <algorithm>

namespace audio {

LevelMeter::LevelMeter() = default;

double LevelMeter::now() const {
    return m_paused ? m_pause_time : m_clock.elapsed();
}

void LevelMeter::drop_heard() {
    while (!m_history.empty() && now() >= m_front_start + m_history.front().duration) {
        m_front_start += m_history.front().duration;
        m_history.pop_front();
    }
}

PCMData LevelMeter::process(const PCMData& block) {
    drop_heard();
    // With everything heard, the time base restarts, so a gap between blocks is not counted as
    // heard sound. The zeroed pause time makes a block that arrives during a pause wait at its
    // start.
    if (m_history.empty()) {
        m_front_start = 0.0;
        m_pause_time = 0.0;
        m_clock.restart();
    }
    const int n = block.frame_count();
    if (n == 0 || block.sample_rate <= 0) {
        return block;
    }
    const int step = std::max(1, static_cast<int>(block.sample_rate / kValuesPerSecond));
    const bool wide = block.bits_per_sample == 16;
    const int align = block.block_align();
    const uint8_t* data = block.buffer.data();
    Record record;
    record.sample_rate = block.sample_rate;
    record.duration = static_cast<double>(n) / block.sample_rate;
    for (int first = 0; first < n; first += step) {
        const int end = std::min(n, first + step);
        // Starting at 0 with a signed maximum, only positive samples of the first channel count.
        // At 44100 Hz a step is 2940 frames, so 5000 frames give two peaks.
        int peak = 0;
        for (int i = first; i < end; ++i) {
            const uint8_t* frame = data + static_cast<size_t>(i) * align;
            const int s = wide ? static_cast<int16_t>(static_cast<uint16_t>(frame[0] | (frame[1] << 8)))
                               : frame[0] - 128;
            peak = std::max(peak, s);
        }
        record.peaks.push_back(peak / (wide ? 32768.0 : 128.0));
    }
    m_history.push_back(std::move(record));
    return block;
}

double LevelMeter::get_level() {
    liba::Lock lock(stage_lock());
    drop_heard();
    if (m_history.empty() || m_history.front().peaks.empty()) {
        return 0.0;
    }
    const std::vector<double>& peaks = m_history.front().peaks;
    // The small allowance keeps a time that sits exactly on a step (0.2 s after a pause, say) from
    // falling one step short through rounding in the sums of seconds.
    const double elapsed = now() - m_front_start;
    const int index = std::clamp(static_cast<int>(elapsed * kValuesPerSecond + 1e-9), 0,
                                 static_cast<int>(peaks.size()) - 1);
    return peaks[static_cast<size_t>(index)];
}

void LevelMeter::set_paused(bool paused) {
    liba::Lock lock(stage_lock());
    if (paused == m_paused) {
        return;
    }
    if (paused) {
        m_pause_time = m_clock.elapsed();
    } else {
        // Paused at 2.0 and resumed at 5.0, a front start of 1.5 becomes 4.5, so 0.5 s counts as
        // heard before and after.
        m_front_start += m_clock.elapsed() - m_pause_time;
    }
    m_paused = paused;
}

void LevelMeter::clear() {
    liba::Lock lock(stage_lock());
    m_history.clear();
}

}  // namespace audio
