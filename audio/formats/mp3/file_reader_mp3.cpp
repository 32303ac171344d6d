#include "audio/formats/mp3/file_reader_mp3.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/formats/mp3/mp3_info_frame.h"
#include "foundation/lock.h"

namespace audio {
namespace {

// The longest frame there is: Layer II of MPEG-2.5 at 160 kbit/s and 8000 Hz, 2881 bytes with padding,
// plus the guard bytes libmad reads past a frame. The buffer keeps this much ahead of the read index.
constexpr int kLongestFrameSpan = 2900;
constexpr int kGuardBytes = 8;

// The header object of an ASF (WMA, WMV) file.
constexpr uint8_t kAsfGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                  0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Bytes taken by an ID3v2 tag at the start (header, body and footer), 0 without one.
int64_t id3v2_size(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 10 || std::memcmp(bytes.data(), "ID3", 3) != 0) {
        return 0;
    }
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80) {
            return 0;  // not a synchsafe size: not a tag
        }
        size = (size << 7) | bytes[i];
    }
    const bool footer = (bytes[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

FileReaderMP3::FileReaderMP3(const std::wstring& path) : FileReaderMP3(os::File(path, 0)) {}

FileReaderMP3::FileReaderMP3(os::File file) : m_file(std::move(file)) {
    liba::Lock lock(m_lock);
    if (m_file.has_error()) {
        return;
    }
    m_file_size = m_file.size();
    // An empty file is no MP3 stream: it stays closed, so that callers can say it is empty.
    m_open = m_file_size > 0 && recognise();
}

FileReaderMP3::~FileReaderMP3() = default;

bool FileReaderMP3::recognise() {
    // Look at the start of the file only: a large file of another kind is not read end to end, and the
    // chance of junk posing as three linked frames stays negligible.
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(m_file_size, 64 * 1024)));
    head.resize(static_cast<size_t>(std::max(0, m_file.read(head.data(), static_cast<int>(head.size())))));
    if (head.size() >= 16 && std::memcmp(head.data(), kAsfGuid, 16) == 0) {
        return false;
    }
    const int64_t start = id3v2_size(head);
    const int64_t window = std::min<int64_t>(m_file_size, start + kSearchBytes + 3 * kLongestFrameSpan);
    if (!m_file.seek(start)) {
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(0, window - start)));
    bytes.resize(static_cast<size_t>(std::max(0, m_file.read(bytes.data(), static_cast<int>(bytes.size())))));
    const int64_t count = static_cast<int64_t>(bytes.size());
    const int64_t last_start = std::min<int64_t>(kSearchBytes, count - 4);
    for (int64_t p = 0; p <= last_start; ++p) {
        const auto first = parse_mp3_header(&bytes[p]);
        if (!first) {
            continue;
        }
        const int64_t p2 = p + first->frame_length;
        if (p2 + 4 > count) {
            continue;
        }
        const auto second = parse_mp3_header(&bytes[p2]);
        if (!second || !second->matches(*first)) {
            continue;
        }
        const int64_t p3 = p2 + second->frame_length;
        if (start + p3 + 4 <= m_file_size) {
            if (p3 + 4 > count) {
                continue;
            }
            const auto third = parse_mp3_header(&bytes[p3]);
            if (!third || !third->matches(*first)) {
                continue;
            }
        }
        m_format = *first;
        m_channels = m_format.channels;
        m_rate = m_format.sample_rate;
        m_bitrate = m_format.bit_rate * 1000;
        m_bytes_read = start + p;
        if (is_mp3_info_frame(&bytes[p], static_cast<int>(count - p))) {
            m_bytes_read += first->frame_length;
            m_first_sound = m_bytes_read;
        }
        m_fill = 0;
        m_read_index = 0;
        return m_file.seek(m_bytes_read);
    }
    return false;
}

void FileReaderMP3::refill() {
    if (m_read_index <= m_fill - kLongestFrameSpan) {
        return;
    }
    const int kept = std::max(0, m_fill - m_read_index);
    std::memmove(m_buffer.data(), m_buffer.data() + m_read_index, static_cast<size_t>(kept));
    const int got = std::max(0, m_file.read(m_buffer.data() + kept, kBufferBytes - kept));
    m_fill = kept + got;
    m_read_index = 0;
    m_bytes_read += got;
}

bool FileReaderMP3::search_header(MP3Header& found) {
    while (m_read_index + 4 <= m_fill) {
        if (const auto header = parse_mp3_header(&m_buffer[m_read_index])) {
            found = *header;
            return true;
        }
        ++m_read_index;
    }
    // Keep the last three bytes: a header may start there and end in the next piece of the file.
    m_read_index = at_end_of_file() ? m_fill : std::max(m_read_index, m_fill - 3);
    return false;
}

MP3Data FileReaderMP3::get_data(int) {
    liba::Lock lock(m_lock);
    if (!m_open || position_locked() >= m_file_size) {
        return MP3Data();
    }
    // Each round examines at least one new byte or reads more of the file, so the loop ends.
    for (;;) {
        refill();
        MP3Header header;
        if (!search_header(header)) {
            if (at_end_of_file()) {
                return MP3Data();
            }
            continue;
        }
        if (!header.matches(m_format)) {
            ++m_read_index;
            continue;
        }
        refill();
        const int available = m_fill - m_read_index;
        // A frame that ends exactly at the end of the file is whole; elsewhere the buffer always holds
        // more than the longest frame.
        if (header.frame_length > available) {
            m_read_index = m_fill;  // cut short by the end of the file
            return MP3Data();
        }
        MP3Data frame;
        const int size = std::max(kFrameCopyBytes, header.frame_length + kGuardBytes);
        frame.buffer = SharedBuffer(size);
        uint8_t* out = frame.buffer.writable_data();
        const int valid = std::min(size, available);
        std::memcpy(out, &m_buffer[m_read_index], static_cast<size_t>(valid));
        std::memset(out + valid, 0, static_cast<size_t>(size - valid));
        frame.frame_length = header.frame_length;
        m_read_index += header.frame_length;
        return frame;
    }
}

bool FileReaderMP3::is_open() {
    liba::Lock lock(m_lock);
    return m_open;
}

bool FileReaderMP3::is_finished() {
    liba::Lock lock(m_lock);
    return !m_open || position_locked() >= m_file_size;
}

MP3Header FileReaderMP3::get_format() {
    liba::Lock lock(m_lock);
    return m_format;
}

int FileReaderMP3::seconds_to_units(double seconds) {
    liba::Lock lock(m_lock);
    return static_cast<int>(m_format.bit_rate * seconds * 125.0);
}

double FileReaderMP3::units_to_seconds(int units) {
    liba::Lock lock(m_lock);
    if (m_format.bit_rate == 0) {
        return 0.0;
    }
    // 64-bit: bytes x 8 passes 2^31 beyond 256 MB.
    return static_cast<double>(int64_t(units) * 8 / m_format.bit_rate) * 0.001;
}

int FileReaderMP3::get_length() {
    liba::Lock lock(m_lock);
    return static_cast<int>(std::min<int64_t>(m_file_size, INT32_MAX));
}

int FileReaderMP3::get_position() {
    liba::Lock lock(m_lock);
    return static_cast<int>(std::min<int64_t>(position_locked(), INT32_MAX));
}

void FileReaderMP3::set_position(int units) {
    liba::Lock lock(m_lock);
    m_bytes_read = std::clamp<int64_t>(units, std::min(m_first_sound, m_file_size), m_file_size);
    m_file.seek(m_bytes_read);
    m_fill = 0;
    m_read_index = 0;
}

bool FileReaderMP3::push_units(int units) {
    if (!is_open()) {
        return false;
    }
    const int start = get_position();
    while (get_position() - start < units) {
        const MP3Data frame = get_data(1);
        if (frame.empty()) {
            return false;
        }
        push(frame);
    }
    return true;
}

bool FileReaderMP3::push_seconds(double seconds) {
    if (!is_open()) {
        return false;
    }
    const double start = get_position_seconds();
    while (get_position_seconds() - start < seconds) {
        const MP3Data frame = get_data(1);
        if (frame.empty()) {
            return false;
        }
        push(frame);
    }
    return true;
}

}  // namespace audio
