#pragma once
// What the drawing benches share: skin pictures served from memory instead of a skin folder, and a
// framed test picture whose fill varies so that no copy can be skipped as uniform.
#include <map>
#include <optional>
#include <string>

#include "device/gdi/gdi.h"
#include "skinner/draw/picture_files.h"

namespace bench_support {

class MemoryFiles : public skinner::PictureFiles {
  public:
    explicit MemoryFiles(const std::map<std::wstring, skinner::PictureBytes>& files) : m_files(files) {}
    std::optional<skinner::PictureBytes> read_archive_entry(const std::wstring&) override {
        return std::nullopt;
    }
    std::optional<skinner::PictureBytes> read_folder_file(const std::wstring& name) override {
        auto it = m_files.find(name);
        return it == m_files.end() ? std::nullopt : std::optional(it->second);
    }

  private:
    const std::map<std::wstring, skinner::PictureBytes>& m_files;
};

inline device::PixelBuffer framed(int w, int h, device::Pixel border, device::Pixel fill) {
    device::PixelBuffer p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.set(x, y, (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) ? border : fill ^ ((x * 3 + y) & 0x0F));
    return p;
}

}  // namespace bench_support
