/*
 * Finds a skin's pictures by name, in the skin archive or among the loose files beside it.
 * open_picture_files() asks the installed factory first and uses the built-in reader when there is
 * no factory or it answers null. That reader loads the archive and lists its entries once, when it
 * is made, while a folder file is opened anew for each request. The factory is one setting for the
 * whole process.
 */
#include "skinner/picture_files.h"

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "device/base/text_encoding.h"
#include "skinner/picture.h"
#include "skinner/skin_file/skin_archive.h"
#include "skinner/skin_picture_check.h"

namespace skinner {
namespace {

PictureFilesFactory& factory() {
    // Created on first use, so a factory can be installed even while other static objects are
    // being initialised.
    static PictureFilesFactory f;
    return f;
}

// An entry name as a path for comparing: lower case, "/" for "\".
std::wstring path_key(std::wstring_view name) {
    std::wstring key(name);
    for (wchar_t& c : key)
        c = c == L'\\' ? L'/' : wchar_t(std::towlower(c));
    return key;
}

class SkinPictureFiles : public PictureFiles {
  public:
    explicit SkinPictureFiles(const std::wstring& skin_path) {
        const std::filesystem::path skin(device::encode_file_name(skin_path));
        m_folder = skin.parent_path();
        // If the archive cannot be loaded, the entry list stays empty: archive reads then answer
        // nullopt, and folder reads still work.
        if (auto bytes = load_skin_file_bytes(skin_path)) {
            m_archive = std::move(*bytes);
            // The entries are walked in the member, after the move, because read_archive_entry()
            // applies their offsets to m_archive.
            m_entries = walk_stored_entries(m_archive);
        }
    }

    std::optional<PictureBytes> read_archive_entry(const std::wstring& name) override {
        const std::wstring wanted = path_key(name);
        // If two entries have the same name once case and slashes are evened out, the first one
        // wins.
        for (const StoredEntry& entry : m_entries) {
            if (path_key(device::decode_ansi(entry.name)) != wanted)
                continue;
            // A short entry reads what is there, which the decoders reject as truncated.
            const size_t end = std::min(m_archive.size(), entry.data_offset + entry.size);
            // In an archive of 100 bytes, an entry at offset 90 with a stated size of 30 ends at
            // 100 and gives 10 bytes.
            return PictureBytes(m_archive.begin() + ptrdiff_t(entry.data_offset),
                                m_archive.begin() + ptrdiff_t(end));
        }
        return std::nullopt;
    }

    std::optional<PictureBytes> read_folder_file(const std::wstring& name) override {
        std::ifstream in(m_folder / device::encode_file_name(name), std::ios::binary);
        if (!in)
            return std::nullopt;
        // An empty file gives an empty vector, which differs from the nullopt of a file that
        // cannot be opened.
        PictureBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return std::nullopt;
        return bytes;
    }

  private:
    std::filesystem::path m_folder;
    std::vector<std::uint8_t> m_archive;
    std::vector<StoredEntry> m_entries;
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
    return skin_picture_files(skin_path);
}

std::unique_ptr<PictureFiles> skin_picture_files(const std::wstring& skin_path) {
    return std::make_unique<SkinPictureFiles>(skin_path);
}

void install_skin_picture_check() {
    set_skin_picture_loader([](const SkinPictureRequest& request) {
        // The picture exists only for this check; the answer is whether its image could be loaded.
        const Picture picture(request.skin_path, request.name, false, request.scale);
        return picture.get_rep() != nullptr && picture.get_rep()->is_loaded();
    });
}

}  // namespace skinner
