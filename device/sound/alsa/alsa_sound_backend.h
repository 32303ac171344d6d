#pragma once
// The real sound backend: ALSA. Each open stream has its own thread that moves PCM between ALSA and the
// device core with blocking reads and writes. The ALSA buffer is kept short (about 50 ms) so that stop,
// pause and volume, which act on the device core's queue, are heard at once.
//
// The ALSA device is "default" (a desktop's sound server where one runs), or the one named by the
// environment variable TAMBERLIVOXEN_ALSA_DEVICE. A configuration file can be given instead of ALSA's
// global one (tests use ALSA's file plugin that way, with no sound card).
#include <string>

#include "device/sound/sound_backend.h"

namespace device {

class AlsaSoundBackend : public SoundBackend {
  public:
    AlsaSoundBackend();
    // `config_file` empty: ALSA's own configuration.
    AlsaSoundBackend(std::string device_name, std::string config_file);

    std::unique_ptr<SoundStream> open_output(const WaveFormat& format, OutputFeed& feed) override;
    std::unique_ptr<SoundStream> open_input(const WaveFormat& format, InputSink& sink) override;

  private:
    std::string m_device_name;
    std::string m_config_file;
};

}  // namespace device
