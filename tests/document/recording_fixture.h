#pragma once
// The document fixture with what the recording road needs besides: the system sounds from the source
// tree, plenty of free memory for the queue, and a local calendar that moves with the manual clock.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "device/base/system_time.h"
#include "device/sound/system_sound.h"
#include "device/system/memory_status.h"
#include "tests/document/document_fixture.h"

namespace testing_support {

class RecordingFixture : public DocumentFixture {
  protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        setenv("TAMBERLIVOXEN_SYSTEM", TLX_SOURCE_DIR "/data/sounds", 1);
        device::set_available_physical_memory(100000000);
        device::clear_system_sounds_played();
    }
    void TearDown() override {
        DocumentFixture::TearDown();
        device::set_available_physical_memory(std::nullopt);
        device::set_local_time_start(std::nullopt);
        unsetenv("TAMBERLIVOXEN_SYSTEM");
    }

    // The recording format of the settings.
    void use_format(const std::wstring& codec, int rate, int bit_rate, int channels = 1, int bits = 16) {
        UserSettings settings = document().settings();
        settings.codec = codec;
        settings.samples = rate;
        settings.bitrate = bit_rate;
        settings.channels = channels;
        settings.bits = bits;
        document().set_settings(settings);
    }

    // Device time in 50 ms steps with the tick every 200 ms; the queue's worker runs in real time.
    void record_for(int ms) { run(ms); }
};

// A mono 16-bit tone of `amplitude` (0..1 of full scale) or silence (0).
inline Bytes tone_bytes(int frames, int rate, double amplitude, double hz = 440.0) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate));
    }
    return to_bytes(samples);
}

}  // namespace testing_support
