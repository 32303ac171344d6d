/*
 * Supplies the raw bytes of skin pictures by name, from the skin's archive or from the folder that
 * holds it. Opening asks a process-wide factory hook first and falls back on the real skin files
 * when no hook is set or it returns null. Both readers answer nullopt when the name cannot be
 * found or opened, and an empty buffer when it is there but unreadable, so a caller can tell the
 * cases apart. Scoped hooks restore their predecessor, so nested ones must end in reverse order.
 */
#include "skinner/draw/picture_files.h"

#include <filesystem>
#include <utility>

#include "device/base/text_encoding.h"
#include "device/system/file_handle.h"
#include "foundation/path_macros.h"
#include "foundation/zip_file.h"
#include "skinner/draw/picture.h"
#include "skinner/skin/skin_picture_check.h"

namespace skinner {
namespace {

PictureFilesFactory& factory() {
    static PictureFilesFactory f;
    return f;
}

class SkinPictureFiles : public PictureFiles {
  public:
    explicit SkinPictureFiles(const std::wstring& skin_path) : m_archive(expand_path_macros(skin_path)) {
        m_folder =
            std::filesystem::path(device::encode_file_name(expand_path_macros(skin_path))).parent_path();
    }

    std::optional<PictureBytes> read_archive_entry(const std::wstring& name) override {
        // Must come first: size and read take no name and work on the entry found here.
        if (!m_archive.find(name))
            return std::nullopt;
        const int64_t size = m_archive.size();
        // Checked before the buffer is allocated; the limit of 2^28 also keeps the int cast below
        // in range.
        if (size < 0 || size > kMaxEntryBytes)
            return PictureBytes{};
        PictureBytes bytes(static_cast<size_t>(size));
        const int got = size == 0 ? 0 : m_archive.read(bytes.data(), int(size));
        // A negative result from read counts as 0 bytes.
        bytes.resize(size_t(std::max(0, got)));  // a short entry reads as truncated, which decoders reject
        return bytes;
    }

    std::optional<PictureBytes> read_folder_file(const std::wstring& name) override {
        device::FileHandle file;
        if (!file.open(device::decode_file_name((m_folder / device::encode_file_name(name)).string()),
                       device::FileOpenMode::Read))
            return std::nullopt;
        const int64_t size = file.size();
        if (size < 0)
            return PictureBytes{};  // there but not readable in full: it decodes as nothing
        PictureBytes bytes(static_cast<size_t>(size));
        if (size > 0 && file.read(bytes.data(), size) != size)
            return PictureBytes{};
        return bytes;
    }

  private:
    // Larger entries cannot be a picture within the decoders' limits (40 million pixels of 4 bytes).
    static constexpr int64_t kMaxEntryBytes = int64_t(1) << 28;

    liba::ZipFile m_archive;
    std::filesystem::path m_folder;
};

}  // namespace

ScopedPictureFilesFactory::ScopedPictureFilesFactory(PictureFilesFactory hook)
    : m_previous(std::exchange(factory(), std::move(hook))) {}

ScopedPictureFilesFactory::~ScopedPictureFilesFactory() {
    factory() = std::move(m_previous);
}

std::unique_ptr<PictureFiles> open_picture_files(const std::wstring& skin_path) {
    if (factory()) {
        if (auto files = factory()(skin_path))
            return files;
    }
    return skin_picture_files(skin_path);
}

std::unique_ptr<PictureFiles> skin_picture_files(const std::wstring& skin_path) {
    return std::make_unique<SkinPictureFiles>(skin_path);
}

ScopedSkinPictureLoader install_skin_picture_check() {
    return ScopedSkinPictureLoader([](const SkinPictureRequest& request) {
        // Goes through the shared cache as drawing does; this temporary handle gives its use back
        // when the lambda returns.
        const Picture picture(request.skin_path, request.name, false, request.scale);
        return picture.get_rep() != nullptr && picture.get_rep()->is_loaded();
    });
}

}  // namespace skinner
