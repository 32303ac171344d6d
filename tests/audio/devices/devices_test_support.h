#pragma once
// A manual clock and an in-memory sound device for the player and recorder tests: the waveform device
// tests' own set-up.
#include "tests/device/sound/sound_test_support.h"

namespace audio_test {

class MemoryDeviceTest : public sound_test::MemorySoundTest {};

}  // namespace audio_test
