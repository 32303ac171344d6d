#include "skinner/picture_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "device/base/text_encoding.h"

namespace skinner {
namespace {

PictureFilesFactory& factory() {
    static PictureFilesFactory f;
    return f;
}

class FolderPictureFiles : public PictureFiles {
  public:
    explicit FolderPictureFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    std::optional<PictureBytes> read_archive_entry(const std::wstring&) override { return std::nullopt; }

    std::optional<PictureBytes> read_folder_file(const std::wstring& name) override {
        const std::filesystem::path path = m_folder / device::encode_file_name(name);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        PictureBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return bytes;
    }

  private:
    std::filesystem::path m_folder;
};

}  // namespace

PictureFilesFactory set_picture_files_factory(PictureFilesFactory f) {
    return std::exchange(factory(), std::move(f));
}

std::unique_ptr<PictureFiles> open_picture_files(const std::wstring& skin_path) {
    if (factory()) {
        if (auto files = factory()(skin_path))
            return files;
    }
    return folder_picture_files(skin_path);
}

std::unique_ptr<PictureFiles> folder_picture_files(const std::wstring& skin_path) {
    const std::filesystem::path skin(device::encode_file_name(skin_path));
    return std::make_unique<FolderPictureFiles>(skin.parent_path());
}

}  // namespace skinner
