#pragma once
// Whether a picture of a skin's picture list can be loaded, asked once per picture when a skin loads:
// one picture that cannot be loaded makes the whole skin invalid.
//
// FIXME: the picture layer (decoding, scale variants, masks) is built separately. Until it is merged the
// default check only asks whether the picture's file is there: "<name>.gif" or "<name>.bmp" in the
// skin archive, or "<name>" with ".png", ".bmp", ".gif" or ".jpg" in the skin file's folder. The picture
// layer installs its loader through a `ScopedSkinPictureLoader`, which puts the one before back when
// it ends.
#include <functional>
#include <string>
#include <vector>

namespace skinner {

struct SkinPictureRequest {
    const std::wstring& skin_path;
    const std::wstring& name;
    int scale;
    const std::vector<std::string>& archive_entries;  // entry names of the skin archive (empty: plain file)
};

using SkinPictureLoader = std::function<bool(const SkinPictureRequest&)>;

class ScopedSkinPictureLoader {
  public:
    explicit ScopedSkinPictureLoader(SkinPictureLoader hook);
    ~ScopedSkinPictureLoader();
    ScopedSkinPictureLoader(const ScopedSkinPictureLoader&) = delete;
    ScopedSkinPictureLoader& operator=(const ScopedSkinPictureLoader&) = delete;

  private:
    SkinPictureLoader m_previous;
};

bool load_skin_picture(const SkinPictureRequest& request);

// The default check described above.
bool skin_picture_file_present(const SkinPictureRequest& request);

}  // namespace skinner
