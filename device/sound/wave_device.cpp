/*
 * Moves buffers from the owner into a locked queue and back out with a notice, while a backend
 * stream works on the front of that queue from its own thread. The flags in each header say who
 * holds it and change under the same lock as the queue. Ending the device sets the closing flag,
 * wakes the waits and then destroys the stream, in that order.
 */
#include "device/sound/wave_device.h"

namespace device {

WaveDevice::WaveDevice(const WaveFormat& format, NoticeTarget target, Notices notices)
    : m_format(format), m_channel(target), m_notices(notices) {}

bool WaveDevice::attach(uint32_t id, std::unique_ptr<SoundStream> stream) {
    m_id = id;
    m_stream = std::move(stream);
    return m_stream != nullptr;
}

SoundResult WaveDevice::enqueue(WaveHeader& header, void (*empty)(WaveHeader&)) {
    if ((header.flags & kHeaderPrepared) == 0) {
        return SoundResult::Unprepared;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((header.flags & kHeaderInQueue) != 0) {
            return SoundResult::StillPlaying;
        }
        if (m_lost) {
            return SoundResult::NoDriver;
        }
        if (!m_stream->accept_buffer(header.buffer_length)) {
            return SoundResult::NoMemory;
        }
        // The old done flag goes before the buffer is queued, or an owner polling a reused header
        // would take it for finished already.
        header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
        if (empty != nullptr) {
            empty(header);
        }
        m_queue.push_back(&header);
    }
    m_changed.notify_all();
    return SoundResult::Ok;
}

SoundResult WaveDevice::unprepare(WaveHeader& header) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if ((header.flags & kHeaderInQueue) != 0) {
        return SoundResult::StillPlaying;
    }
    header.flags &= ~kHeaderPrepared;
    return SoundResult::Ok;
}

void WaveDevice::hand_back_front() {
    WaveHeader* header = m_queue.front();
    m_queue.pop_front();
    // The flags change before the post, so a receiver that reacts at once finds the buffer done
    // and free to queue again.
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    m_channel.post(Notice{m_notices.handed_back, m_id, header, 0});
}

void WaveDevice::hand_back_all() {
    while (!m_queue.empty()) {
        hand_back_front();
    }
}

void WaveDevice::lose() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A repeated report of failure changes nothing.
        if (m_lost) {
            return;
        }
        m_lost = true;
        // What can no longer be played or filled is handed back, so the owner is not left waiting for it.
        hand_back_all();
    }
    m_changed.notify_all();
}

void WaveDevice::end_stream() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock so that a wait cannot test the flag, miss the change and then sleep
        // through the wake-up.
        m_closing = true;
    }
    release_stream();
}

SoundResult WaveDevice::close() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refusing here leaves the device running, so the owner can reset it and close again.
        if (!m_queue.empty()) {
            return SoundResult::StillPlaying;
        }
        m_closing = true;
    }
    release_stream();
    m_channel.post(Notice{m_notices.closed, m_id, nullptr, 0});
    return SoundResult::Ok;
}

// Call without holding m_mutex: a woken wait must retake it to see m_closing and let the stream
// end.
void WaveDevice::release_stream() {
    m_changed.notify_all();
    // The backend's thread never waits for the owner, so joining it here cannot deadlock.
    m_stream.reset();
}

}  // namespace device
