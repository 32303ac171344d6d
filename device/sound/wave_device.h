#pragma once
// What the input and the output device cores share (private to device/sound): the queue of the owner's
// buffers under one lock, the checks and flags of a buffer that joins the queue or is unprepared, the
// notice that hands a buffer back, and the device's life above its backend stream: attached at open,
// lost for good when the backend fails, ended by close or by the destructor. Each kind adds what moves
// its sound (wave_in_device.h, wave_out_device.h) and the notices it posts.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "device/sound/notice_target.h"
#include "device/sound/sound_backend.h"

namespace device {

class WaveDevice {
  public:
    // The notices of one kind of device: opened (posted by its open call), a buffer handed back, closed.
    struct Notices {
        NoticeKind opened;
        NoticeKind handed_back;
        NoticeKind closed;
    };

    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    // StillPlaying while the buffer is queued; keeps kHeaderDone.
    SoundResult unprepare(WaveHeader& header);
    // StillPlaying while buffers are queued; otherwise ends the stream and posts the closed notice.
    SoundResult close();

  protected:
    WaveDevice(const WaveFormat& format, NoticeTarget target, Notices notices);
    // The stream is ended already: each kind's destructor calls `end_stream` while all of it still
    // stands, since the backend's thread may call into it until then.
    ~WaveDevice() = default;

    // The device's stream, opened by its kind with the backend; false when the backend refused.
    bool attach(uint32_t id, std::unique_ptr<SoundStream> stream);
    // Queues a prepared header that is not queued yet, unless the device is lost or the stream refuses
    // the buffer; `empty` (when given) is applied to the header under the lock before it is queued.
    // Wakes whoever waits on `m_changed`.
    SoundResult enqueue(WaveHeader& header, void (*empty)(WaveHeader&) = nullptr);
    // The front buffer goes back to the owner with its notice (kHeaderDone set, kHeaderInQueue cleared).
    // The caller holds `m_mutex`, as for the next two.
    void hand_back_front();
    void hand_back_all();
    // The backend has failed for good: every queued buffer goes back, the later calls fail with NoDriver.
    void lose();
    // Stops the backend's stream (it calls the device no more) and wakes its waits.
    void end_stream();

    const WaveFormat m_format;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WaveHeader*> m_queue;
    bool m_closing = false;
    bool m_lost = false;

  private:
    // Wakes the waits (m_closing is set) and stops the stream.
    void release_stream();

    NoticeTarget m_channel;
    Notices m_notices;
    uint32_t m_id = 0;
    std::unique_ptr<SoundStream> m_stream;
};

}  // namespace device
