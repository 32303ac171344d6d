/*
 * Adds frames divided by rate for each block, so 4410 frames at 44100 Hz add 0.1 s; a zero rate is
 * skipped to avoid dividing by it.
 */
#include "audio/record/time_meter.h"

namespace audio {

double TimeMeter::get_time() {
    liba::Lock lock(stage_lock());
    return m_time;
}

void TimeMeter::reset() {
    liba::Lock lock(stage_lock());
    m_time = 0.0;
}

PCMData TimeMeter::process(const PCMData& block) {
    if (block.sample_rate != 0) {
        m_time += static_cast<double>(block.frame_count()) / block.sample_rate;
    }
    return block;
}

}  // namespace audio
