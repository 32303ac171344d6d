#include "audio/formats/wav/memory_wav_stream.h"

#include <algorithm>
#include <cstring>

namespace audio {

int MemoryWAVStream::read(void* buffer, int n) {
    if (n <= 0 || m_position >= m_bytes.size()) {
        return 0;
    }
    const size_t count = std::min<size_t>(static_cast<size_t>(n), m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

int MemoryWAVStream::write(const void* data, int n) {
    if (n <= 0) {
        return 0;
    }
    const size_t count = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), m_budget));
    m_budget -= count;
    if (m_position + count > m_bytes.size()) {
        m_bytes.resize(m_position + count);
    }
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position += static_cast<uint32_t>(count);
    return static_cast<int>(count);
}

bool MemoryWAVStream::seek(uint32_t position) {
    m_position = position;
    return true;
}

bool MemoryWAVStream::truncate(uint32_t position) {
    m_bytes.resize(position);
    m_position = position;
    return true;
}

}  // namespace audio
