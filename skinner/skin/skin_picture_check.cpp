/*
 * Decides whether a skin's picture can be loaded, by way of one hook shared by the whole process.
 * While no hook is installed, the question goes to a check that the picture's file exists. A
 * ScopedSkinPictureLoader swaps its hook in and puts the previous one back when it ends, so nested
 * scopes must end in reverse order.
 */
#include "skinner/skin/skin_picture_check.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "device/base/text_encoding.h"

namespace skinner {

namespace {

SkinPictureLoader& installed_loader() {
    static SkinPictureLoader loader;
    return loader;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

ScopedSkinPictureLoader::ScopedSkinPictureLoader(SkinPictureLoader hook)
    : m_previous(std::exchange(installed_loader(), std::move(hook))) {}

ScopedSkinPictureLoader::~ScopedSkinPictureLoader() {
    installed_loader() = std::move(m_previous);
}

bool load_skin_picture(const SkinPictureRequest& request) {
    return installed_loader() ? installed_loader()(request) : skin_picture_file_present(request);
}

bool skin_picture_file_present(const SkinPictureRequest& request) {
    const std::string name = device::encode_file_name(request.name);
    for (const char* extension : {".gif", ".bmp"}) {
        // The whole entry name is compared, without regard to case: picture "a" matches "A.GIF"
        // but not "img/a.gif".
        const std::string wanted = lower(name + extension);
        for (const std::string& entry : request.archive_entries) {
            if (lower(entry) == wanted) {
                return true;
            }
        }
    }
    const std::filesystem::path folder =
        std::filesystem::path(device::encode_file_name(request.skin_path)).parent_path();
    // With an error code a failed lookup counts as "no file" and the next extension is tried;
    // without it the call could throw.
    std::error_code ec;
    for (const char* extension : {".png", ".bmp", ".gif", ".jpg"}) {
        if (std::filesystem::is_regular_file(folder / (name + extension), ec)) {
            return true;
        }
    }
    return false;
}

}  // namespace skinner
