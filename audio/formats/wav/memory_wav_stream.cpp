/*
 * Reads and writes a shared byte vector at one position, which seeking and truncating also move.
 * Seeking accepts a position past the end, so read returns 0 there and write has to fill the gap.
 */
#include "audio/formats/wav/memory_wav_stream.h"

#include <algorithm>
#include <cstring>

namespace audio {

int MemoryWAVStream::read(void* buffer, int n) {
    std::vector<uint8_t>& bytes = *m_storage;
    if (n <= 0 || m_position >= bytes.size()) {
        return 0;
    }
    const size_t count = std::min<size_t>(static_cast<size_t>(n), bytes.size() - m_position);
    std::memcpy(buffer, bytes.data() + m_position, count);
    m_position += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

int MemoryWAVStream::write(const void* data, int n) {
    std::vector<uint8_t>& bytes = *m_storage;
    if (n <= 0) {
        return 0;
    }
    // Like a full disk: overwriting bytes that exist always works, growing the file uses the budget.
    const uint64_t inside = bytes.size() > m_position ? bytes.size() - m_position : 0;
    // With 10 bytes stored, position 8, a budget of 1 and 5 bytes to write, 2 overwrite, 3 would
    // grow and 1 is granted, so 3 are written and returned.
    const uint64_t wanted = static_cast<uint64_t>(n);
    const uint64_t growth = wanted > inside ? wanted - inside : 0;
    const uint64_t granted = std::min(growth, m_budget);
    m_budget -= granted;
    const size_t count = static_cast<size_t>(wanted - growth + granted);
    if (m_position + count > bytes.size()) {
        // Resizing fills a gap between the old end and the position with zeros.
        bytes.resize(m_position + count);
    }
    std::memcpy(bytes.data() + m_position, data, count);
    m_position += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

bool MemoryWAVStream::seek(uint32_t position) {
    m_position = position;
    return true;
}

bool MemoryWAVStream::truncate(uint32_t position) {
    m_storage->resize(position);
    m_position = position;
    return true;
}

}  // namespace audio
