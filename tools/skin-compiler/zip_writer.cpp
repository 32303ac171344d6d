/*
 * Builds a zip archive in memory. Adding an entry appends its local header, name and bytes to one
 * buffer and keeps an Item with the checksum, size and header offset. Finishing copies that buffer
 * and appends the central directory made from the Items, then the end record. As only the copy
 * grows, the writer stays as it was and can take more entries afterwards.
 */
#include "tools/skin-compiler/zip_writer.h"

namespace skinc {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// 1980-01-01 00:00 in DOS form, so that a skin built twice is the same file.
constexpr std::uint16_t kDosTime = 0;
// Years since 1980 from bit 9, the month from bit 5 and the day in the low bits: 0, 1 and 1 give
// 33.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives all ones when the bit shifted out is 1 and zero otherwise, so
            // the polynomial is applied without a branch. The text 123456789 gives CBF43926, and
            // empty input gives 0.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

void ZipWriter::add(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The offset has to be read before the header is appended, since the directory points to the
    // header's first byte.
    Item item{name, crc32(bytes), static_cast<std::uint32_t>(bytes.size()),
              static_cast<std::uint32_t>(m_bytes.size())};
    put32(m_bytes, 0x04034b50);
    put16(m_bytes, 10);  // version needed: 1.0, stored
    put16(m_bytes, 0);   // flags: sizes are in this header
    put16(m_bytes, 0);   // method: stored
    put16(m_bytes, kDosTime);
    put16(m_bytes, kDosDate);
    put32(m_bytes, item.crc);
    // Compressed and plain size, equal for stored data.
    put32(m_bytes, item.size);
    put32(m_bytes, item.size);
    put16(m_bytes, static_cast<std::uint32_t>(name.size()));
    put16(m_bytes, 0);
    m_bytes.insert(m_bytes.end(), name.begin(), name.end());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    m_items.push_back(item);
}

std::vector<std::uint8_t> ZipWriter::finish() const {
    std::vector<std::uint8_t> out = m_bytes;
    const auto directory = static_cast<std::uint32_t>(out.size());
    for (const Item& item : m_items) {
        put32(out, 0x02014b50);
        put16(out, 20);  // made by: MS-DOS, 2.0
        put16(out, 10);
        put16(out, 0);
        put16(out, 0);
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, item.crc);
        put32(out, item.size);
        put32(out, item.size);
        put16(out, static_cast<std::uint32_t>(item.name.size()));
        put16(out, 0);  // extra
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, 0);  // external attributes
        put32(out, item.offset);
        out.insert(out.end(), item.name.begin(), item.name.end());
    }
    // Measured before the end record is appended, so it covers the directory entries alone.
    const auto directory_size = static_cast<std::uint32_t>(out.size()) - directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and in total, the same in an archive of one part.
    put16(out, static_cast<std::uint32_t>(m_items.size()));
    put16(out, static_cast<std::uint32_t>(m_items.size()));
    put32(out, directory_size);
    put32(out, directory);
    put16(out, 0);
    return out;
}

}  // namespace skinc
