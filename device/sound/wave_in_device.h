#pragma once
// The input device core (private to device/sound): the queue of added buffers, their flags and data
// notices, start, stop and reset, above a backend stream that only hands in captured bytes.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "device/sound/notice_target.h"
#include "device/sound/sound_backend.h"

namespace device {

class WaveInDevice : public InputSink {
  public:
    WaveInDevice(const WaveFormat& format, NoticeTarget target);
    ~WaveInDevice() override;

    bool open(SoundBackend& backend, uint32_t id);
    SoundResult add_buffer(WaveHeader& header);
    SoundResult unprepare(WaveHeader& header);
    SoundResult start();
    SoundResult stop();
    SoundResult reset();
    SoundResult close();
    uint64_t dropped_bytes() const { return m_dropped; }

    // InputSink, for the backend.
    size_t put(const uint8_t* src, size_t bytes) override;
    bool capture_into(const std::function<size_t(uint8_t* room, size_t bytes)>& read) override;
    bool wait_for_capture() override;
    bool is_capturing() override;
    void lost() override;

  private:
    void hand_back_front();

    const WaveFormat m_format;
    NoticeTarget m_channel;
    uint32_t m_id = 0;
    std::unique_ptr<SoundStream> m_stream;
    std::atomic<uint64_t> m_dropped{0};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WaveHeader*> m_queue;
    bool m_capturing = false;
    bool m_closing = false;
    bool m_lost = false;
};

}  // namespace device
