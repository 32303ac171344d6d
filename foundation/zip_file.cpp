#include "foundation/zip_file.h"

#include <algorithm>
#include <vector>

#include "device/base/text_encoding.h"
#include "device/base/wide_char.h"

namespace liba {
namespace {

// Local file header (all numbers little-endian): offsets of the fields the walk uses.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr int kHeaderSize = 30;
constexpr int kFlagsAt = 6;
constexpr int kMethodAt = 8;
constexpr int kCompressedSizeAt = 18;
constexpr int kSizeAt = 22;
constexpr int kNameLengthAt = 26;
constexpr int kExtraLengthAt = 28;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;  // sizes follow the data, not in the header
constexpr uint16_t kMethodStored = 0;

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The form in which `find` compares names: one trailing separator dropped, "\\" as "/", lower case.
std::wstring comparison_key(const std::wstring& name) {
    std::wstring key = name;
    if (!key.empty() && (key.back() == L'/' || key.back() == L'\\')) {
        key.pop_back();
    }
    for (auto& c : key) {
        c = c == L'\\' ? L'/' : device::lower_char(c);
    }
    return key;
}

}  // namespace

ZipFile::ZipFile(const std::wstring& archive_path) : m_archive(archive_path, 0) {
    m_archive_size = m_archive.size();
}

ZipFile::~ZipFile() = default;

std::wstring ZipFile::read_entry() {
    if (m_next_header < 0 || m_next_header > m_archive_size - kHeaderSize || !m_archive.seek(m_next_header)) {
        return {};
    }
    uint8_t header[kHeaderSize];
    if (m_archive.read(header, kHeaderSize) != kHeaderSize || le32(header) != kLocalHeaderSignature) {
        return {};
    }
    const uint16_t flags = le16(header + kFlagsAt);
    const uint32_t compressed = le32(header + kCompressedSizeAt);
    const uint32_t size = le32(header + kSizeAt);
    const int name_length = le16(header + kNameLengthAt);
    const int extra_length = le16(header + kExtraLengthAt);
    // Only a plainly stored entry reads as its own bytes; anything else ends the walk.
    if (le16(header + kMethodAt) != kMethodStored || (flags & (kFlagEncrypted | kFlagDataDescriptor)) != 0 ||
        compressed != size) {
        return {};
    }
    std::string name(static_cast<size_t>(name_length), '\0');
    if (m_archive.read(name.data(), name_length) != name_length) {
        return {};
    }
    if (m_archive.skip(extra_length) != extra_length) {
        return {};
    }
    const int64_t data_offset = m_next_header + kHeaderSize + name_length + extra_length;
    if (data_offset > m_archive_size || size > m_archive_size - data_offset) {
        return {};  // the entry claims more bytes than the archive holds
    }
    m_data_offset = data_offset;
    m_position = 0;
    m_size = size;
    m_next_header = data_offset + size;
    // A name with an embedded zero ends there, as a C string would.
    const auto zero = name.find('\0');
    if (zero != std::string::npos) {
        name.resize(zero);
    }
    return device::decode_ansi(name);
}

std::wstring ZipFile::next_entry() {
    const int64_t header = m_next_header;
    std::wstring name = read_entry();
    // Extend what the walk from the start knows, when this read continues it.
    if (!m_known_complete && header == m_known_end) {
        if (name.empty()) {
            m_known_complete = true;  // the walk ends here (an empty name cannot be told from the end)
        } else {
            m_known.emplace(comparison_key(name), header);  // the first of a name wins, as in a walk
            m_last_known = header;
            m_known_end = m_next_header;
        }
    }
    return name;
}

bool ZipFile::find(const std::wstring& name) {
    const std::wstring wanted = comparison_key(name);
    const auto known = m_known.find(wanted);
    if (known != m_known.end()) {
        m_next_header = known->second;
        return !next_entry().empty();
    }
    // Not among the known entries: stand where a walk from the start would stand after them (the last
    // one current), then walk on. The walk only moves forward, so it ends.
    m_next_header = 0;
    if (m_last_known >= 0) {
        m_next_header = m_last_known;
        next_entry();
    }
    if (m_known_complete) {
        return false;
    }
    for (;;) {
        const std::wstring entry = next_entry();
        if (entry.empty()) {
            return false;
        }
        if (comparison_key(entry) == wanted) {
            return true;
        }
    }
}

int ZipFile::read(void* buffer, int n) {
    const int64_t count = std::clamp<int64_t>(n, 0, m_size - m_position);
    if (count == 0 || !m_archive.seek(m_data_offset + m_position)) {
        return 0;
    }
    const int got = m_archive.read(buffer, static_cast<int>(count));
    m_position += got;
    return got;
}

int64_t ZipFile::skip(int64_t distance) {
    const int64_t moved = std::clamp<int64_t>(distance, -m_position, m_size - m_position);
    if (moved == 0 || !m_archive.seek(m_data_offset + m_position + moved)) {
        return 0;
    }
    m_position += moved;
    return moved;
}

int64_t ZipFile::size() {
    return m_size;
}

bool ZipFile::seek(int64_t position) {
    if (position < 0 || position > m_size || !m_archive.seek(m_data_offset + position)) {
        return false;
    }
    m_position = position;
    return true;
}

int64_t ZipFile::position() {
    return m_position;
}

}  // namespace liba
