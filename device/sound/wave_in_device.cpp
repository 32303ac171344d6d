/*
 * Fills the owner's queued buffers with captured bytes, which the backend delivers either by copy
 * or by writing straight into the front buffer. The capturing flag, the queue and the fill counts
 * share one lock, so start, stop and reset take effect between two deliveries, not within one. A
 * backend thread waits here until capture starts and leaves once the device is closing.
 */
#include "device/sound/wave_in_device.h"

#include <algorithm>
#include <cstring>

namespace device {

WaveInDevice::WaveInDevice(const WaveFormat& format, NoticeTarget target)
    : WaveDevice(format, target, kNotices) {}

WaveInDevice::~WaveInDevice() {
    end_stream();
}

bool WaveInDevice::open(SoundBackend& backend, uint32_t id) {
    return attach(id, backend.open_input(m_format, *this));
}

SoundResult WaveInDevice::add_buffer(WaveHeader& header) {
    // Filling resumes at bytes_recorded, so a reused buffer must start again from 0.
    return enqueue(header, [](WaveHeader& added) { added.bytes_recorded = 0; });
}

SoundResult WaveInDevice::start() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_lost) {
            return SoundResult::NoDriver;
        }
        m_capturing = true;
    }
    m_changed.notify_all();
    return SoundResult::Ok;
}

SoundResult WaveInDevice::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without the capturing test, a second stop would hand back another buffer that was still
    // waiting its turn.
    if (m_capturing && !m_queue.empty()) {
        // The buffer being filled comes back with what it holds, so nothing captured is kept back.
        hand_back_front();
    }
    m_capturing = false;
    return SoundResult::Ok;
}

SoundResult WaveInDevice::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_capturing = false;
    hand_back_all();
    return SoundResult::Ok;
}

size_t WaveInDevice::put(const uint8_t* src, size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_capturing || m_closing || m_lost) {
        return 0;
    }
    size_t taken = 0;
    // With two 1000-byte buffers queued, the first holding 800, a put of 1500 adds 200 and 1000,
    // hands both back, counts 300 as dropped and returns 1200.
    while (taken < bytes && !m_queue.empty()) {
        WaveHeader* header = m_queue.front();
        const size_t n = std::min<size_t>(header->buffer_length - header->bytes_recorded, bytes - taken);
        std::memcpy(header->data + header->bytes_recorded, src + taken, n);
        header->bytes_recorded += static_cast<uint32_t>(n);
        taken += n;
        if (header->bytes_recorded == header->buffer_length) {
            hand_back_front();
        }
    }
    m_dropped += bytes - taken;
    return taken;
}

bool WaveInDevice::capture_into(const std::function<size_t(uint8_t* room, size_t bytes)>& read) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_capturing || m_closing || m_lost || m_queue.empty()) {
        return false;
    }
    WaveHeader* header = m_queue.front();
    const size_t room = header->buffer_length - header->bytes_recorded;
    // The callback runs with m_mutex held, so it must not call back into this device, and other
    // calls wait while it reads. Capping its answer at the room keeps bytes_recorded from passing
    // buffer_length.
    const size_t got = std::min(read(header->data + header->bytes_recorded, room), room);
    header->bytes_recorded += static_cast<uint32_t>(got);
    if (header->bytes_recorded == header->buffer_length) {
        hand_back_front();
    }
    return true;
}

bool WaveInDevice::wait_for_capture() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A lost device keeps its caller waiting here until it is closed, even if capture was running.
    m_changed.wait(lock, [this] { return m_closing || (m_capturing && !m_lost); });
    return !m_closing;
}

bool WaveInDevice::is_capturing() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capturing && !m_closing && !m_lost;
}

}  // namespace device
