#pragma once
// A WAVStream over bytes in memory. It backs the fuzz target and the tests of the header model, and it
// can refuse writes past a byte budget so that tests see what a full disk does to a writer.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "audio/formats/wav/wav_stream.h"

namespace audio {

class MemoryWAVStream : public WAVStream {
  public:
    MemoryWAVStream() = default;
    explicit MemoryWAVStream(std::vector<uint8_t> bytes)
        : m_storage(std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}
    // A stream over bytes that outlive it, as a file outlives the handle that wrote it.
    explicit MemoryWAVStream(std::shared_ptr<std::vector<uint8_t>> storage) : m_storage(std::move(storage)) {}

    bool is_open() const override { return true; }
    int read(void* buffer, int n) override;
    int write(const void* data, int n) override;
    bool seek(uint32_t position) override;
    uint32_t position() override { return m_position; }
    uint32_t size() override { return static_cast<uint32_t>(m_storage->size()); }
    bool truncate(uint32_t position) override;

    // From now on the file grows by at most `bytes` more bytes; the write that crosses the budget is short.
    void set_write_budget(uint64_t bytes) { m_budget = bytes; }
    const std::vector<uint8_t>& bytes() const { return *m_storage; }

  private:
    std::shared_ptr<std::vector<uint8_t>> m_storage = std::make_shared<std::vector<uint8_t>>();
    uint32_t m_position = 0;
    uint64_t m_budget = std::numeric_limits<uint64_t>::max();
};

}  // namespace audio
