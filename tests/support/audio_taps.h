#pragma once
// Ends of a pipeline for the codec and file tests: a source that hands out given bytes in pieces of at
// most the asked size (and counts the asks), and a collector that keeps everything pushed into it.
#include <algorithm>
#include <vector>

#include "audio/pipeline/coded_data.h"
#include "audio/pipeline/consumer.h"
#include "audio/pipeline/pcm_data.h"
#include "audio/pipeline/provider.h"
#include "tests/support/wav_files.h"

namespace testing_support {

class PCMSource : public audio::Provider<audio::PCMData> {
  public:
    PCMSource(Bytes bytes, int channels, int bits, int rate)
        : m_bytes(std::move(bytes)), m_channels(channels), m_bits(bits), m_rate(rate) {}

    audio::PCMData get_data(int maximum) override {
        m_asks.push_back(maximum);
        const int frame = m_channels * ((m_bits + 7) / 8);
        const size_t n = std::min(m_bytes.size() - m_at, static_cast<size_t>(std::max(0, maximum)) * frame);
        if (n == 0) {
            return audio::PCMData();
        }
        audio::PCMData out(SharedBuffer::create_copy(static_cast<int>(n), m_bytes.data() + m_at), m_channels,
                           m_bits, m_rate);
        m_at += n;
        return out;
    }
    const std::vector<int>& asks() const { return m_asks; }

  private:
    Bytes m_bytes;
    size_t m_at = 0;
    int m_channels;
    int m_bits;
    int m_rate;
    std::vector<int> m_asks;
};

// Keeps the blocks pushed into it, and their bytes end to end.
template <class T>
class Collector : public audio::Consumer<T> {
  public:
    void on_data(const T& block) override {
        blocks.push_back(block);
        bytes.insert(bytes.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
    }
    std::vector<T> blocks;
    Bytes bytes;
};

// Pulls a provider dry, `maximum` units at a time; the bytes of every block end to end.
template <class T>
Bytes drain(audio::Provider<T>& provider, int maximum, int* blocks = nullptr) {
    Bytes out;
    for (int count = 0;; ++count) {
        const T block = provider.get_data(maximum);
        if (block.buffer.length() == 0) {
            if (blocks != nullptr) {
                *blocks = count;
            }
            return out;
        }
        out.insert(out.end(), block.buffer.data(), block.buffer.data() + block.buffer.length());
    }
}

}  // namespace testing_support
