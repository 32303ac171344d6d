/*
 * Turns irregular pulled blocks into larger stretches for a derived filter and doles out what that
 * filter makes. get_data first empties the output queue, and only then pulls and processes, so
 * process_block meets an empty output at each call. Input it does not consume stays at the front
 * and is offered again with the next blocks.
 */
#include "audio/dsp/stream_filter.h"

#include <algorithm>
#include <cstring>

#include "audio/pipeline/misuse.h"

namespace audio {

void StreamFilter::on_data(const PCMData& /*block*/) {
    fatal_pull_only_pushed();
}

PCMData StreamFilter::hand_out(int maximum) {
    const int align = m_output.block_align();
    // Asking for zero or fewer frames still yields one, so the queue shrinks with each call.
    const int frames = std::min(std::max(maximum, 1), m_output.frame_count());
    if (align <= 0 || frames <= 0) {
        m_output = PCMData();
        return PCMData();
    }
    const int bytes = frames * align;
    PCMData piece(SharedBuffer(m_output.buffer, 0, bytes), m_output.channels, m_output.bits_per_sample,
                  m_output.sample_rate);
    m_output.buffer = SharedBuffer(m_output.buffer, bytes, m_output.buffer.length() - bytes);
    if (m_output.buffer.length() < align) {
        m_output = PCMData();
    }
    return piece;
}

// Keeps the format of the held input, so a format change must be dealt with before this is called.
void StreamFilter::append_input(const PCMData& block) {
    if (m_input.empty()) {
        m_input = block;
        return;
    }
    const int held = m_input.buffer.length();
    SharedBuffer joined(held + block.buffer.length());
    uint8_t* out = joined.writable_data();
    std::memcpy(out, m_input.buffer.data(), static_cast<size_t>(held));
    std::memcpy(out + held, block.buffer.data(), static_cast<size_t>(block.buffer.length()));
    m_input.buffer = joined;
}

PCMData StreamFilter::get_data(int maximum) {
    liba::Lock lock(stage_lock());
    if (!m_output.empty()) {
        return hand_out(maximum);
    }
    for (PCMData block = pull(maximum); !block.empty(); block = pull(maximum)) {
        if (!block.same_format(m_input)) {
            const bool flushed = !m_input.empty();
            if (flushed) {
                // The consumed count is ignored because the old input is replaced next.
                process_block(m_input, m_output, true);
            }
            m_input = PCMData(SharedBuffer(0), block.channels, block.bits_per_sample, block.sample_rate);
            reset();
            if (flushed && !m_output.empty()) {
                // The old stream's last output goes first; the new block waits in the input.
                append_input(block);
                return hand_out(maximum);
            }
        }
        append_input(block);
        if (m_input.buffer.length() > kThreshold) {
            const int consumed =
                std::clamp(process_block(m_input, m_output, false), 0, m_input.buffer.length());
            m_input.buffer = SharedBuffer(m_input.buffer, consumed, m_input.buffer.length() - consumed);
        }
        if (!m_output.empty()) {
            return hand_out(maximum);
        }
    }
    // The pull came back empty, so the stream has ended and even input below the threshold is
    // processed.
    if (!m_input.empty()) {
        process_block(m_input, m_output, true);
    }
    m_input = PCMData();
    return m_output.empty() ? PCMData() : hand_out(maximum);
}

}  // namespace audio
