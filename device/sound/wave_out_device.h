#pragma once
// The output device core (private to device/sound): on the shared queue of buffers (wave_device.h), the
// sound taken from the front buffer with the volume applied, pause, restart and reset, above a backend
// stream that only pulls bytes.
#include <atomic>

#include "device/sound/wave_device.h"

namespace device {

class WaveOutDevice : public WaveDevice, public OutputFeed {
  public:
    static constexpr Notices kNotices{NoticeKind::OutputOpen, NoticeKind::OutputDone,
                                      NoticeKind::OutputClose};

    WaveOutDevice(const WaveFormat& format, NoticeTarget target);
    ~WaveOutDevice() override;

    // Opens the backend stream; false when the backend refuses.
    bool open(SoundBackend& backend, uint32_t id);
    SoundResult write(WaveHeader& header);
    SoundResult reset();
    SoundResult pause();
    SoundResult restart();
    void set_volume(uint32_t volume) { m_volume = volume; }
    uint32_t volume() const { return m_volume; }

    // OutputFeed, for the backend.
    size_t take(uint8_t* dst, size_t bytes) override;
    bool wait_for_sound() override;
    bool take_discard() override;
    void lost() override { lose(); }

  private:
    std::atomic<uint32_t> m_volume{kFullVolume};
    size_t m_front_offset = 0;  // bytes of the front buffer already played
    bool m_paused = false;
    bool m_discarded = false;
};

}  // namespace device
