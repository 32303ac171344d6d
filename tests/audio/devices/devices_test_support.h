#pragma once
// A manual clock and an in-memory sound device for the player and recorder tests.
#include <gtest/gtest.h>

#include <memory>

#include "device/base/clock.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/sound_backend.h"

namespace audio_test {

class MemoryDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        device::Clock::use_manual(1000);
        m_backend = std::make_shared<device::MemorySoundBackend>();
        device::set_sound_backend(m_backend);
    }
    void TearDown() override {
        device::set_sound_backend(nullptr);
        device::Clock::use_real();
    }
    std::shared_ptr<device::MemorySoundBackend> m_backend;
};

}  // namespace audio_test
