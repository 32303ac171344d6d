#include "audio/formats/wav/wav_file_output.h"

#include <algorithm>

namespace audio {

WAVFileOutput::WAVFileOutput(WAVInfo& header, std::wstring path, bool append, WAVStreamOpener opener)
    : m_header(header), m_path(std::move(path)), m_opener(std::move(opener)) {
    if (!append) {
        return;
    }
    m_stream = m_opener ? m_opener(m_path, WAVOpenMode::ReadWrite) : nullptr;
    m_ok = m_stream != nullptr && m_stream->is_open() && m_header.read(*m_stream);
    m_header_valid = m_ok;
    if (m_ok) {
        // New data goes right behind the last whole unit; whatever followed it (a partial unit, chunks
        // of other programs) would otherwise end up inside the data.
        const uint32_t end = m_header.data_offset + m_header.data_size;
        m_ok = m_stream->seek(end) && m_stream->truncate(end);
    }
}

WAVFileOutput::~WAVFileOutput() {
    close();
}

bool WAVFileOutput::create() {
    m_stream = m_opener ? m_opener(m_path, WAVOpenMode::Create) : nullptr;
    if (m_stream == nullptr || !m_stream->is_open()) {
        m_stream.reset();
        m_ok = false;
        return false;
    }
    m_header.data_size = 0;
    m_header.riff_size = 0;
    m_header_valid = true;
    m_created = true;
    m_ok = m_stream->seek(0) && m_header.write(*m_stream);
    return m_ok;
}

uint32_t WAVFileOutput::write_units(const uint8_t* data, int length, int unit) {
    if (!m_ok || m_stream == nullptr || unit <= 0 || length <= 0) {
        return 0;
    }
    if (m_partial.size() >= static_cast<size_t>(unit)) {
        m_partial.clear();  // kept for another unit size: no part of this one
    }
    uint32_t units = 0;
    if (!m_partial.empty()) {
        // Complete the unit begun at the end of the block before.
        const int taken = std::min(length, unit - static_cast<int>(m_partial.size()));
        m_partial.insert(m_partial.end(), data, data + taken);
        data += taken;
        length -= taken;
        if (m_partial.size() < static_cast<size_t>(unit)) {
            return 0;
        }
        const std::vector<uint8_t> whole = std::move(m_partial);
        m_partial.clear();
        units = write_whole_units(whole.data(), unit, unit);
        if (!m_ok) {
            return units;
        }
    }
    units += write_whole_units(data, length - length % unit, unit);
    if (m_ok && length % unit != 0) {
        // A unit cut by the end of this block continues in the next one.
        m_partial.assign(data + length - length % unit, data + length);
    }
    return units;
}

uint32_t WAVFileOutput::write_whole_units(const uint8_t* data, int length, int unit) {
    if (length < unit) {
        return 0;
    }
    const uint64_t end = uint64_t(m_header.data_offset) + m_header.data_size;
    const uint64_t room = m_size_limit > end ? m_size_limit - end : 0;
    const uint64_t wanted = static_cast<uint64_t>(length / unit);
    const uint64_t fits = std::min<uint64_t>(wanted, room / static_cast<uint64_t>(unit));
    const int bytes = static_cast<int>(fits * static_cast<uint64_t>(unit));
    const int written = bytes > 0 ? m_stream->write(data, bytes) : 0;
    const uint32_t units = static_cast<uint32_t>(std::max(written, 0) / unit);
    m_header.data_size += units * static_cast<uint32_t>(unit);
    const uint32_t end_of_data = m_header.data_offset + m_header.data_size;
    if (written != bytes || fits < wanted) {
        m_ok = false;
        m_stream->seek(end_of_data);
        return units;
    }
    m_since_refresh += static_cast<uint32_t>(written);
    if (m_since_refresh >= refresh_interval()) {
        m_ok = refresh_sizes();
    }
    return units;
}

uint32_t WAVFileOutput::refresh_interval() const {
    if (m_refresh_bytes != 0) {
        return m_refresh_bytes;
    }
    return std::clamp<uint32_t>(m_header.avg_bytes_per_second, 1, kRefreshBytes);
}

bool WAVFileOutput::refresh_sizes() {
    if (!m_ok || m_stream == nullptr || !m_header_valid) {
        return m_ok;
    }
    m_since_refresh = 0;
    // Overwrites bytes that exist (and a pad byte that the next data overwrites again).
    m_ok = m_header.write_sizes(*m_stream) && m_stream->seek(m_header.data_offset + m_header.data_size);
    return m_ok;
}

bool WAVFileOutput::close() {
    if (m_closed) {
        return m_close_result;
    }
    m_closed = true;
    if (m_stream == nullptr) {
        // A new file that never got a block: nothing was made, nothing is lost.
        m_close_result = m_ok;
        return m_close_result;
    }
    bool ok = false;
    if (m_header_valid) {
        ok = m_header.write_sizes(*m_stream);
        // Bytes of a unit that was cut short are not part of the file.
        const uint32_t end = m_header.data_offset + m_header.data_size + (m_header.data_size & 1);
        ok = m_stream->truncate(end) && ok;
    }
    m_write_error = m_stream->write_error();
    if (m_created && !m_ok && m_header.data_size == 0) {
        // A full disk from the first write: nothing recorded reached the new file, so none is left.
        m_stream->remove_file();
    }
    m_stream.reset();
    m_close_result = ok && m_ok;
    return m_close_result;
}

}  // namespace audio
