#pragma once
// Helpers for the waveform device tests: a manual clock with a memory backend installed for one test,
// and buffers with their headers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/base/clock.h"
#include "device/sound/memory/memory_sound_backend.h"
#include "device/sound/notice_channel.h"
#include "device/sound/wave_types.h"

namespace sound_test {

class MemorySoundTest : public ::testing::Test {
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
    device::NoticeChannel m_channel;
};

// A buffer of its own bytes with a header pointing at it.
struct Buffer {
    explicit Buffer(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
        header.data = data.data();
        header.buffer_length = static_cast<uint32_t>(data.size());
    }
    std::vector<uint8_t> data;
    device::WaveHeader header;
};

// Bytes 0, 1, 2, ... (mod 251) starting at `first`, so any loss or reordering shows.
inline std::vector<uint8_t> pattern(size_t size, size_t first = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>((first + i) % 251);
    }
    return bytes;
}

}  // namespace sound_test
