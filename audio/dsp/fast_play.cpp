#include "audio/dsp/fast_play.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace audio {

namespace {

// The most frames asked of the provider at once, so that a large rate times a large request stays
// an int and a sane allocation.
constexpr double kMaxPull = 1 << 22;
// Slower rates would turn one input frame into millions of output frames.
constexpr double kMinRate = 1.0 / 64;

}  // namespace

bool FastPlay::set_rate(double rate) {
    liba::Lock lock(stage_lock());
    if (!std::isfinite(rate) || rate < 0.0 || (rate > 0.0 && rate < kMinRate) || rate == m_rate) {
        return false;
    }
    m_position = 0.0;
    m_rate = rate;
    return true;
}

void FastPlay::restart() {
    liba::Lock lock(stage_lock());
    m_position = 0.0;
}

double FastPlay::rate() {
    liba::Lock lock(stage_lock());
    return m_rate;
}

PCMData FastPlay::resample(const PCMData& block, double rate, double& position) {
    if (block.empty() || rate == 1.0) {
        return block;
    }
    if (rate == 0.0) {
        return PCMData();
    }
    const int n = block.frame_count();
    const int align = block.block_align();
    if (n - position <= 0) {
        position -= n;
        return PCMData(SharedBuffer(0), block.channels, block.bits_per_sample, block.sample_rate);
    }
    const int k = static_cast<int>((n - position - 1.0) / rate) + 1;
    SharedBuffer bytes(k * align);
    uint8_t* out = bytes.writable_data();
    const uint8_t* in = block.buffer.data();
    for (int i = 0; i < k; ++i) {
        const int from = std::min(n - 1, static_cast<int>(i * rate + position));
        std::memcpy(out + static_cast<size_t>(i) * align, in + static_cast<size_t>(from) * align,
                    static_cast<size_t>(align));
    }
    position = k * rate - (n - position);
    return PCMData(bytes, block.channels, block.bits_per_sample, block.sample_rate);
}

void FastPlay::on_data(const PCMData& block) {
    liba::Lock lock(stage_lock());
    if (block.empty()) {
        push(block);  // the end of a stream passes
        return;
    }
    m_format = block;
    const PCMData out = resample(block, m_rate, m_position);
    if (!out.empty()) {
        push(out);
    }
}

PCMData FastPlay::silence(int frames) const {
    const int align = m_format.block_align();
    SharedBuffer bytes(frames * align);
    bytes.fill(m_format.bits_per_sample == 8 ? 128 : 0);
    return PCMData(bytes, m_format.channels, m_format.bits_per_sample, m_format.sample_rate);
}

PCMData FastPlay::get_data(int maximum) {
    liba::Lock lock(stage_lock());
    const int wanted = std::max(maximum, 1);
    if (m_rate == 0.0) {
        // Held: before any sound has come there is no format to be silent in, so one frame is taken
        // to learn it (and dropped, as a held stream drops what it does not play).
        if (m_format.block_align() <= 0) {
            const PCMData first = pull(1);
            if (first.empty()) {
                return first;
            }
            m_format = first;
        }
        return m_format.block_align() > 0 ? silence(wanted) : PCMData();
    }
    for (;;) {
        const double ask = std::min(kMaxPull, wanted * m_rate + m_position);
        const PCMData block = pull(std::max(1, static_cast<int>(ask)));
        if (block.empty()) {
            return block;
        }
        m_format = block;
        PCMData out = resample(block, m_rate, m_position);
        if (!out.empty()) {
            return out;
        }
    }
}

}  // namespace audio
