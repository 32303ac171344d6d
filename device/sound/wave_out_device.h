#pragma once
// The output device core (private to device/sound): the queue of written buffers, their flags and done
// notices, pause, volume and reset, above a backend stream that only pulls bytes.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "device/sound/notice_target.h"
#include "device/sound/sound_backend.h"

namespace device {

class WaveOutDevice : public OutputFeed {
  public:
    WaveOutDevice(const WaveFormat& format, NoticeTarget target);
    ~WaveOutDevice() override;

    // Opens the backend stream; false when the backend refuses.
    bool open(SoundBackend& backend, uint32_t id);
    SoundResult write(WaveHeader& header);
    SoundResult unprepare(WaveHeader& header);
    SoundResult reset();
    SoundResult pause();
    SoundResult restart();
    void set_volume(uint32_t volume) { m_volume = volume; }
    uint32_t volume() const { return m_volume; }
    // StillPlaying while buffers are queued; otherwise stops the stream and posts OutputClose.
    SoundResult close();

    // OutputFeed, for the backend.
    size_t take(uint8_t* dst, size_t bytes) override;
    bool wait_for_sound() override;
    bool take_discard() override;
    void lost() override;

  private:
    void hand_back_front();

    const WaveFormat m_format;
    NoticeTarget m_channel;
    uint32_t m_id = 0;
    std::unique_ptr<SoundStream> m_stream;
    std::atomic<uint32_t> m_volume{kFullVolume};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WaveHeader*> m_queue;
    size_t m_front_offset = 0;  // bytes of the front buffer already played
    bool m_paused = false;
    bool m_closing = false;
    bool m_lost = false;
    bool m_discarded = false;
};

}  // namespace device
