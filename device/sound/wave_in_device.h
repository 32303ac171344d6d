#pragma once
// The input device core (private to device/sound): on the shared queue of buffers (wave_device.h), the
// captured bytes filling the front buffer, start, stop and reset, above a backend stream that only hands
// in captured bytes.
#include <atomic>
#include <functional>

#include "device/sound/wave_device.h"

namespace device {

class WaveInDevice : public WaveDevice, public InputSink {
  public:
    static constexpr Notices kNotices{NoticeKind::InputOpen, NoticeKind::InputData, NoticeKind::InputClose};

    WaveInDevice(const WaveFormat& format, NoticeTarget target);
    ~WaveInDevice() override;

    bool open(SoundBackend& backend, uint32_t id);
    SoundResult add_buffer(WaveHeader& header);
    SoundResult start();
    SoundResult stop();
    SoundResult reset();
    uint64_t dropped_bytes() const { return m_dropped; }

    // InputSink, for the backend.
    size_t put(const uint8_t* src, size_t bytes) override;
    bool capture_into(const std::function<size_t(uint8_t* room, size_t bytes)>& read) override;
    bool wait_for_capture() override;
    bool is_capturing() override;
    void lost() override { lose(); }

  private:
    std::atomic<uint64_t> m_dropped{0};
    bool m_capturing = false;
};

}  // namespace device
