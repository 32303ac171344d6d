/*
 * Writes BMP files byte by byte and serves pictures from two in-memory maps. The installed factory
 * makes a new FakeFiles on each call, but all of them refer to the same FakeSkinFiles, so they see
 * later changes to its maps and share its read count.
 */
#include "tests/support/picture_fixtures.h"

namespace testing_support {
namespace {

// Lowest byte first, as BMP fields need: 54 is stored as 36 00 00 00 in hex.
void put32(skinner::PictureBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

class FakeFiles : public skinner::PictureFiles {
  public:
    explicit FakeFiles(FakeSkinFiles& owner) : m_owner(owner) {}
    std::optional<skinner::PictureBytes> read_archive_entry(const std::wstring& name) override {
        return find(m_owner.archive, name);
    }
    std::optional<skinner::PictureBytes> read_folder_file(const std::wstring& name) override {
        return find(m_owner.folder, name);
    }

  private:
    std::optional<skinner::PictureBytes> find(const std::map<std::wstring, skinner::PictureBytes>& files,
                                              const std::wstring& name) {
        auto it = files.find(name);
        if (it == files.end())
            return std::nullopt;
        // Only names that are found count as reads; misses do not.
        ++m_owner.reads;
        return it->second;
    }
    FakeSkinFiles& m_owner;
};

}  // namespace

skinner::PictureBytes bmp_of(const device::PixelBuffer& p) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, so the stride is
    // 16.
    const size_t stride = (size_t(p.width()) * 3 + 3) & ~size_t(3);
    // The pixels follow a 14-byte file header and a 40-byte info header. The zero fill supplies
    // the row padding and the fields not set below, among them compression (0, none).
    skinner::PictureBytes b(54 + stride * size_t(p.height()), 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, uint32_t(b.size()));
    put32(b, 10, 54);
    put32(b, 14, 40);
    put32(b, 18, uint32_t(p.width()));
    put32(b, 22, uint32_t(p.height()));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < p.height(); ++y) {
        // The last row is stored first: with a height of 10, row 0 goes to stored row 9.
        uint8_t* row = b.data() + 54 + size_t(p.height() - 1 - y) * stride;
        for (int x = 0; x < p.width(); ++x) {
            const device::Pixel v = p.at(x, y);
            // Stored as blue, green, red: 0x112233 becomes 33 22 11.
            row[3 * x] = uint8_t(v);
            row[3 * x + 1] = uint8_t(v >> 8);
            row[3 * x + 2] = uint8_t(v >> 16);
        }
    }
    return b;
}

skinner::PictureBytes png_of(const device::PixelBuffer& pixels) {
    return device::encode_png(pixels);
}

// The factory keeps the address of this object, which therefore must not be copied or moved.
FakeSkinFiles::FakeSkinFiles()
    : m_factory([this](const std::wstring&) { return std::make_unique<FakeFiles>(*this); }) {}

FakeSkinFiles::~FakeSkinFiles() = default;

}  // namespace testing_support
