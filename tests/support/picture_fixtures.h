#pragma once
// Skin pictures made by the tests: BMP and PNG bytes of a pixel buffer, and an in-memory skin archive
// plus folder installed as the picture source for the life of the object.
#include <map>
#include <memory>
#include <string>

#include "device/gdi/picture_codec.h"
#include "skinner/draw/picture_files.h"

namespace testing_support {

// A 24-bit bottom-up BMP of the pixels.
skinner::PictureBytes bmp_of(const device::PixelBuffer& pixels);
skinner::PictureBytes png_of(const device::PixelBuffer& pixels);

// Files by name ("Back.bmp"); `archive` and `folder` may be changed while installed. Counts the
// archive and folder reads so tests can tell when a picture is loaded again.
class FakeSkinFiles {
  public:
    FakeSkinFiles();
    ~FakeSkinFiles();
    FakeSkinFiles(const FakeSkinFiles&) = delete;
    FakeSkinFiles& operator=(const FakeSkinFiles&) = delete;

    std::map<std::wstring, skinner::PictureBytes> archive;
    std::map<std::wstring, skinner::PictureBytes> folder;
    int reads = 0;

  private:
    skinner::ScopedPictureFilesFactory m_factory;
};

}  // namespace testing_support
