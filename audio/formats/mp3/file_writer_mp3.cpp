#include "audio/formats/mp3/file_writer_mp3.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "audio/formats/mp3/mp3_header.h"
#include "audio/formats/mp3/mp3_info_frame.h"
#include "foundation/file.h"
#include "foundation/file_info.h"
#include "foundation/lock.h"

namespace audio {

namespace {

constexpr int kTagBytes = 128;
// Enough of a file's start for its first frame, the longest there is.
constexpr int kFirstFrameBytes = 2881;

// Walks the frame headers in the file from `from`: the end of the last frame that lies whole before
// `to`. Nothing when a position on the way holds no frame header (data of another kind, or frames the
// walk cannot follow): nothing is known of where the sound ends then.
std::optional<int64_t> whole_frames_end(os::File& file, int64_t from, int64_t to) {
    int64_t at = from;
    uint8_t head[4];
    while (at + 4 <= to) {
        if (!file.seek(at) || file.read(head, 4) != 4) {
            return std::nullopt;
        }
        const std::optional<MP3Header> header = parse_mp3_header(head);
        if (!header) {
            return std::nullopt;
        }
        if (at + header->frame_length > to) {
            break;
        }
        at += header->frame_length;
    }
    return at;
}

// Where the frames of an existing file begin: behind an ID3v2 tag, or at its start.
int64_t first_frame_of(os::File& file) {
    uint8_t head[10];
    if (!file.seek(0) || file.read(head, 10) != 10 || std::memcmp(head, "ID3", 3) != 0) {
        return 0;
    }
    const int64_t size = (int64_t(head[6] & 0x7F) << 21) | ((head[7] & 0x7F) << 14) |
                         ((head[8] & 0x7F) << 7) | (head[9] & 0x7F);
    return 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);  // a footer follows when flagged
}

}  // namespace

FileWriterMP3::FileWriterMP3(const std::wstring& path, bool append)
    : m_path(path),
      m_new_file(!append),
      m_file(std::make_unique<os::File>(path, 3)),  // read too: a full disk walks back over the frames
      m_buffer(kBufferBytes) {
    if (!m_file->errors().empty()) {
        m_ok = false;
        return;
    }
    if (!append) {
        m_ok = m_file->truncate(0);
        return;
    }
    clear_info_tag_of_existing_file();
    int64_t size = m_file->size();
    if (size >= kTagBytes && m_file->seek(size - kTagBytes)) {
        std::vector<uint8_t> tail(kTagBytes);
        if (m_file->read(tail.data(), kTagBytes) == kTagBytes && std::memcmp(tail.data(), "TAG", 3) == 0) {
            // New frames go where the tag is; each write puts it back behind them. Until the first
            // write the file stays as it was.
            m_tag = tail;
            size -= kTagBytes;
        }
    }
    // A recording killed in the middle of a write can end in part of a frame, which holds no sound and
    // would stand between the old frames and the new ones, where decoders stumble over it: the new
    // frames go over it.
    const std::optional<int64_t> whole = whole_frames_end(*m_file, first_frame_of(*m_file), size);
    if (whole && *whole < size) {
        size = *whole;
        if (m_tag.empty() && !m_file->truncate(size)) {
            m_ok = false;
        }
    }
    m_file->seek(size);
    m_written = m_file->position();
    m_stream_start = m_written;
}

void FileWriterMP3::clear_info_tag_of_existing_file() {
    std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(m_file->size(), kFirstFrameBytes)));
    if (head.size() < 4 || !m_file->seek(0) ||
        m_file->read(head.data(), static_cast<int>(head.size())) != static_cast<int>(head.size()) ||
        !is_mp3_info_frame(head.data(), static_cast<int>(head.size()))) {
        return;
    }
    const uint8_t cleared[4] = {};
    if (!m_file->seek(mp3_info_tag_offset(head.data())) || m_file->write(cleared, 4) != 4) {
        m_ok = false;
    }
}

FileWriterMP3::~FileWriterMP3() {
    close();
}

void FileWriterMP3::hold_at_most(int bytes) {
    liba::Lock lock(stage_lock());
    m_hold_limit = std::clamp(bytes, 1, kBufferBytes);
    if (m_buffered >= m_hold_limit) {
        m_ok = m_ok && write_buffered();
    }
}

bool FileWriterMP3::write_out(const uint8_t* data, int count) {
    const int written = std::max(m_file->write(data, count), 0);
    m_written += written;
    if (written != count) {
        // A full disk: the file ends with the last frame that reached it whole (the stream's bytes come
        // in runs that need not end with a frame), so that decoders take all of it without an error.
        const std::optional<int64_t> whole = whole_frames_end(*m_file, m_stream_start, m_written);
        if (whole && *whole < m_written && m_file->truncate(*whole)) {
            m_written = *whole;
        }
        return false;
    }
    if (m_tag.empty()) {
        return true;
    }
    // The tag follows the new end; the next write goes over it and puts it back behind itself.
    return m_file->write(m_tag.data(), kTagBytes) == kTagBytes && m_file->seek(m_written);
}

bool FileWriterMP3::write_buffered() {
    const int count = m_buffered;
    m_buffered = 0;
    return count == 0 || write_out(m_buffer.data(), count);
}

void FileWriterMP3::on_data(const MP3Data& data) {
    liba::Lock lock(stage_lock());
    if (!m_ok || m_closed) {
        return;
    }
    const int n = std::min(data.frame_length, data.buffer.length());
    if (n <= 0) {
        return;
    }
    if (m_new_file && m_written == 0 && m_buffered == 0 && is_mp3_info_frame(data.buffer.data(), n)) {
        MP3Data plain;
        plain.buffer = SharedBuffer::create_copy(n, data.buffer.data());
        plain.frame_length = n;
        std::memset(plain.buffer.writable_data() + mp3_info_tag_offset(data.buffer.data()), 0, 4);
        on_data(plain);
        return;
    }
    if (m_buffered + n > kBufferBytes) {
        m_ok = write_buffered();
        if (!m_ok) {
            return;
        }
    }
    if (n > kBufferBytes) {
        m_ok = write_out(data.buffer.data(), n);
        return;
    }
    std::memcpy(m_buffer.data() + m_buffered, data.buffer.data(), static_cast<size_t>(n));
    m_buffered += n;
    if (m_buffered >= m_hold_limit) {
        m_ok = write_buffered();
    }
}

void FileWriterMP3::write_held() {
    liba::Lock lock(stage_lock());
    if (m_ok && !m_closed) {
        m_ok = write_buffered();
    }
}

bool FileWriterMP3::is_ok() {
    liba::Lock lock(stage_lock());
    return m_ok && (m_file == nullptr || m_file->errors().empty());
}

int FileWriterMP3::get_length() {
    liba::Lock lock(stage_lock());
    return static_cast<int>(std::min<int64_t>(m_written + m_buffered, INT_MAX));
}

int FileWriterMP3::write_error() {
    liba::Lock lock(stage_lock());
    return m_file ? m_file->write_error() : m_write_error;
}

bool FileWriterMP3::close() {
    liba::Lock lock(stage_lock());
    if (m_closed) {
        return m_ok;
    }
    m_closed = true;
    if (m_ok) {
        m_ok = write_buffered();
    }
    m_buffered = 0;
    if (!m_tag.empty() && m_file->errors().empty()) {
        // Even after a failed write the tag goes back behind what reached the file, so the file keeps
        // its title; the file ends with it.
        const bool tag_ok = m_file->seek(m_written) && m_file->write(m_tag.data(), kTagBytes) == kTagBytes &&
                            m_file->truncate(m_written + kTagBytes);
        m_ok = m_ok && tag_ok;
    }
    m_file->flush();
    m_ok = m_ok && m_file->errors().empty();
    m_write_error = m_file->write_error();
    const bool opened = m_file->errors().empty();
    m_file.reset();
    if (m_new_file && opened && m_written == 0) {
        FileInfo(m_path).remove();  // nothing reached it: no empty file is left
    }
    return m_ok;
}

}  // namespace audio
