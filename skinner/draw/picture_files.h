#pragma once
// Where a skin's pictures come from: stored entries of the skin archive and loose files in the skin
// file's folder. The default source opens the skin file (path macros expanded) as a zip archive once per
// bitmap set and finds entries by name as liba::ZipFile compares them: case-insensitively, "/" and "\\"
// alike. Tests and other stores install their own factory. Names are given with their extension
// ("Back.gif").
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "skinner/skin/skin_picture_check.h"

namespace skinner {

using PictureBytes = std::vector<uint8_t>;

class PictureFiles {
  public:
    virtual ~PictureFiles() = default;
    // The whole entry, or nullopt when the archive has none of that name.
    virtual std::optional<PictureBytes> read_archive_entry(const std::wstring& name) = 0;
    // The whole file in the skin's folder, or nullopt when it does not exist or cannot be read in full.
    virtual std::optional<PictureBytes> read_folder_file(const std::wstring& name) = 0;
};

using PictureFilesFactory = std::function<std::unique_ptr<PictureFiles>(const std::wstring& skin_path)>;

// Puts a factory in place for as long as it stands (empty: the folder-only default); the one before is
// back when it ends.
class ScopedPictureFilesFactory {
  public:
    explicit ScopedPictureFilesFactory(PictureFilesFactory hook);
    ~ScopedPictureFilesFactory();
    ScopedPictureFilesFactory(const ScopedPictureFilesFactory&) = delete;
    ScopedPictureFilesFactory& operator=(const ScopedPictureFilesFactory&) = delete;

  private:
    PictureFilesFactory m_previous;
};
std::unique_ptr<PictureFiles> open_picture_files(const std::wstring& skin_path);

// The default: the skin file's stored entries and the files beside it.
std::unique_ptr<PictureFiles> skin_picture_files(const std::wstring& skin_path);

// Makes skin loading ask this picture layer whether each picture of a skin loads (found and decoded),
// instead of only whether its file is there, for as long as the answered object stands.
[[nodiscard]] ScopedSkinPictureLoader install_skin_picture_check();

}  // namespace skinner
