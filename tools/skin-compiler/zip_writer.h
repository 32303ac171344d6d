#pragma once
// Writes a zip archive of stored (uncompressed) entries. Sizes and CRC-32 go into every local header and
// no data descriptors are used, because the program's archive reader walks local headers only; a
// central directory is written too, so that ordinary zip tools accept the archive.
#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

class ZipWriter {
  public:
    void add(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // The whole archive: entries in the order added, then the central directory.
    std::vector<std::uint8_t> finish() const;

  private:
    struct Item {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
    };
    std::vector<std::uint8_t> m_bytes;
    std::vector<Item> m_items;
};

std::uint32_t crc32(const std::vector<std::uint8_t>& bytes);

}  // namespace skinc
