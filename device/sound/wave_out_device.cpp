#include "device/sound/wave_out_device.h"

#include <algorithm>
#include <cstring>

#include "device/sound/software_volume.h"

namespace device {

WaveOutDevice::WaveOutDevice(const WaveFormat& format, NoticeTarget target)
    : m_format(format), m_channel(target) {}

WaveOutDevice::~WaveOutDevice() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_stream.reset();
}

bool WaveOutDevice::open(SoundBackend& backend, uint32_t id) {
    m_id = id;
    m_stream = backend.open_output(m_format, *this);
    return m_stream != nullptr;
}

SoundResult WaveOutDevice::write(WaveHeader& header) {
    if ((header.flags & kHeaderPrepared) == 0) {
        return SoundResult::Unprepared;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    if ((header.flags & kHeaderInQueue) != 0) {
        return SoundResult::StillPlaying;
    }
    if (m_lost) {
        return SoundResult::NoDriver;
    }
    if (!m_stream->accept_buffer(header.buffer_length)) {
        return SoundResult::NoMemory;
    }
    header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
    m_queue.push_back(&header);
    lock.unlock();
    m_changed.notify_all();
    return SoundResult::Ok;
}

SoundResult WaveOutDevice::unprepare(WaveHeader& header) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((header.flags & kHeaderInQueue) != 0) {
        return SoundResult::StillPlaying;
    }
    header.flags &= ~kHeaderPrepared;
    return SoundResult::Ok;
}

void WaveOutDevice::hand_back_front() {
    WaveHeader* header = m_queue.front();
    m_queue.pop_front();
    m_front_offset = 0;
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    m_channel.post(Notice{NoticeKind::OutputDone, m_id, header, 0});
}

SoundResult WaveOutDevice::reset() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_queue.empty()) {
            hand_back_front();
        }
        m_paused = false;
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

SoundResult WaveOutDevice::close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue.empty()) {
            return SoundResult::StillPlaying;
        }
        m_closing = true;
    }
    m_changed.notify_all();
    // The backend's thread never waits for the owner, so joining it here cannot deadlock.
    m_stream.reset();
    m_channel.post(Notice{NoticeKind::OutputClose, m_id, nullptr, 0});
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
            continue;
        }
        if (copied == bytes) {
            break;
        }
        const size_t n = std::min(left, bytes - copied);
        std::memcpy(dst + copied, header->data + m_front_offset, n);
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

void WaveOutDevice::lost() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lost) {
            return;
        }
        m_lost = true;
        // What can no longer be played is handed back, so the owner is not left waiting for it.
        while (!m_queue.empty()) {
            hand_back_front();
        }
    }
    m_changed.notify_all();
}

}  // namespace device
