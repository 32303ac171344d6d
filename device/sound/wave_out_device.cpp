/*
 * Feeds queued buffers to a backend stream that pulls bytes through take(), while other threads
 * write, pause, restart and reset. The inherited mutex guards the queue, the front offset and the
 * pause and discard flags, and the inherited condition wakes a backend blocked in
 * wait_for_sound(). The volume is atomic instead, so it can change without the lock.
 */
#include "device/sound/wave_out_device.h"

#include <algorithm>
#include <cstring>

#include "device/sound/software_volume.h"

namespace device {

WaveOutDevice::WaveOutDevice(const WaveFormat& format, NoticeTarget target)
    : WaveDevice(format, target, kNotices) {}

WaveOutDevice::~WaveOutDevice() {
    // Called while this class's overrides still exist; once the base destructor runs, the stream
    // could no longer reach take().
    end_stream();
}

bool WaveOutDevice::open(SoundBackend& backend, uint32_t id) {
    return attach(id, backend.open_output(m_format, *this));
}

SoundResult WaveOutDevice::write(WaveHeader& header) {
    return enqueue(header);
}

SoundResult WaveOutDevice::reset() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hand_back_all();
        m_front_offset = 0;
        m_paused = false;
        // Bytes that take() already copied out are beyond the queue's reach, so the flag tells the
        // backend about the reset at its next take_discard().
        m_discarded = true;
    }
    m_changed.notify_all();
    return SoundResult::Ok;
}

SoundResult WaveOutDevice::pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = true;
    return SoundResult::Ok;
}

SoundResult WaveOutDevice::restart() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paused = false;
    }
    m_changed.notify_all();
    return SoundResult::Ok;
}

size_t WaveOutDevice::take(uint8_t* dst, size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_paused || m_closing || m_lost) {
        return 0;
    }
    const int sample_bytes = m_format.bits_per_sample == 8 ? 1 : 2;
    const uint32_t volume = m_volume;
    size_t copied = 0;
    while (!m_queue.empty()) {
        WaveHeader* header = m_queue.front();
        const size_t left = header->buffer_length - std::min<size_t>(m_front_offset, header->buffer_length);
        if (left == 0) {
            hand_back_front();
            m_front_offset = 0;
            continue;
        }
        // Tested after the finished-buffer case, so a buffer emptied by this call is also handed
        // back by it: a 100-byte request on a 100-byte buffer copies, loops, finds nothing left
        // and returns the buffer.
        if (copied == bytes) {
            break;
        }
        const size_t n = std::min(left, bytes - copied);
        std::memcpy(dst + copied, header->data + m_front_offset, n);
        // The sample index keeps the channels apart when a copy starts inside a frame: offset 6 in
        // 16-bit stereo is sample 3, a right one.
        apply_software_volume(dst + copied, n, m_format.channels, m_format.bits_per_sample,
                              m_front_offset / sample_bytes, volume);
        copied += n;
        m_front_offset += n;
    }
    return copied;
}

bool WaveOutDevice::wait_for_sound() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closing || (!m_lost && !m_paused && !m_queue.empty()); });
    return !m_closing;
}

bool WaveOutDevice::take_discard() {
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool discarded = m_discarded;
    m_discarded = false;
    return discarded;
}

}  // namespace device
