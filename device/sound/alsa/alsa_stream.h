#pragma once
// One ALSA PCM with the thread that feeds it (playback) or drains it (capture). Private to the backend.
#include <alsa/asoundlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "device/sound/sound_backend.h"

namespace device {

class AlsaStream : public SoundStream {
  public:
    // Null when ALSA cannot open the device with this format.
    static std::unique_ptr<AlsaStream> open(const std::string& device_name, const std::string& config_file,
                                            const WaveFormat& format, OutputFeed* feed, InputSink* sink);
    ~AlsaStream() override;

  private:
    AlsaStream() = default;
    void run_playback();
    void run_capture();
    // Writes `frames` frames, recovering from underruns; false when the PCM has failed.
    bool write_all(const uint8_t* data, snd_pcm_uframes_t frames);

    snd_pcm_t* m_pcm = nullptr;
    snd_config_t* m_config = nullptr;
    WaveFormat m_format;
    OutputFeed* m_feed = nullptr;
    InputSink* m_sink = nullptr;
    snd_pcm_uframes_t m_period_frames = 0;
    bool m_read_in_place = true;  // captured bytes may go straight into the buffer being filled
    std::thread m_thread;
};

}  // namespace device
