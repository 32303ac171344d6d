#pragma once
// Where a skin's pictures come from: entries of the skin archive and loose files in the skin file's
// folder. The skin reader installs a factory that opens its archive for a skin path; without one, only
// the folder is searched (the archive has no entries). Names are given with their extension
// ("Back.gif"); an archive compares entry names as paths, case-insensitively.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Answers the factory installed before (empty: the folder-only default).
PictureFilesFactory set_picture_files_factory(PictureFilesFactory factory);
std::unique_ptr<PictureFiles> open_picture_files(const std::wstring& skin_path);

// The folder-only default: files beside the skin file, no archive.
std::unique_ptr<PictureFiles> folder_picture_files(const std::wstring& skin_path);

}  // namespace skinner
