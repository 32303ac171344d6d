/*
 * While muted, process fills a new buffer instead of the block's own, because copies of a record
 * share their bytes and other holders would lose their sound.
 */
#include "audio/record/muter.h"

namespace audio {

void Muter::set_muted(bool muted) {
    liba::Lock lock(stage_lock());
    m_muted = muted;
}

bool Muter::is_muted() {
    liba::Lock lock(stage_lock());
    return m_muted;
}

PCMData Muter::process(const PCMData& block) {
    if (!m_muted || block.empty()) {
        return block;
    }
    SharedBuffer silence(block.buffer.length());
    silence.fill(block.bits_per_sample == 8 ? 128 : 0);
    return PCMData(silence, block.channels, block.bits_per_sample, block.sample_rate);
}

}  // namespace audio
