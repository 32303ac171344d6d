#pragma once
// Small stages for the audio tests: a source that serves prepared PCM when pulled, a collector that
// keeps what is pushed into it (optionally held at a gate, like a slow writer), and helpers to make and
// read blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/pipeline/connect.h"
#include "audio/pipeline/pcm_data.h"

namespace audio_test {

inline audio::PCMData pcm(const std::vector<uint8_t>& bytes, int channels, int bits, int rate) {
    return audio::PCMData(SharedBuffer(static_cast<int>(bytes.size()), bytes.data()), channels, bits, rate);
}

inline std::vector<uint8_t> bytes_of(const audio::PCMData& block) {
    return std::vector<uint8_t>(block.buffer.data(), block.buffer.data() + block.buffer.length());
}

inline std::vector<uint8_t> samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

inline std::vector<int16_t> to_samples16(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Bytes that show any loss, repetition or reordering (mod 251, never a multiple of a frame size).
inline std::vector<uint8_t> pattern(size_t size, size_t first = 0) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>((first + i) % 251);
    }
    return bytes;
}

// Waits (real time, bounded) until the condition holds; the result says whether it did.
inline bool wait_until(const std::function<bool()>& condition, int seconds = 10) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Serves segments of PCM (each with its own format) in pieces of at most the asked frames.
class PcmSource : public audio::Provider<audio::PCMData> {
  public:
    void add(const std::vector<uint8_t>& bytes, int channels, int bits, int rate) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_segments.push_back(pcm(bytes, channels, bits, rate));
    }
    audio::PCMData get_data(int maximum) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_segments.empty() && m_segments.front().empty()) {
            m_segments.pop_front();
        }
        if (m_segments.empty()) {
            return audio::PCMData();
        }
        audio::PCMData& front = m_segments.front();
        const int bytes = std::min(front.buffer.length(), maximum * front.block_align());
        audio::PCMData piece(SharedBuffer(front.buffer, 0, bytes), front.channels, front.bits_per_sample,
                             front.sample_rate);
        front.buffer = SharedBuffer(front.buffer, bytes, front.buffer.length() - bytes);
        ++m_pulls;
        return piece;
    }
    using audio::Provider<audio::PCMData>::push;  // tests push through it too
    int pulls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pulls;
    }

  private:
    std::mutex m_mutex;
    std::deque<audio::PCMData> m_segments;
    int m_pulls = 0;
};

// Keeps every block pushed into it. With the gate closed, a push waits inside on_data (a slow writer).
class Collector : public audio::Consumer<audio::PCMData> {
  public:
    void on_data(const audio::PCMData& block) override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            m_bytes.insert(m_bytes.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
            m_blocks.push_back(block.buffer.length());
            m_last = block;
        }
        m_changed.notify_all();
    }
    void set_gate(bool open) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = open;
        }
        m_changed.notify_all();
    }
    // Pushes that have reached on_data, including one waiting at the gate.
    int entered() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }
    std::vector<uint8_t> bytes() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bytes;
    }
    std::vector<int> blocks() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }
    audio::PCMData last() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    int m_entered = 0;
    std::vector<uint8_t> m_bytes;
    std::vector<int> m_blocks;
    audio::PCMData m_last;
};

}  // namespace audio_test
