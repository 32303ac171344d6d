#pragma once
// One loaded bitmap set of the skin, shared by every picture handle of the same (scale, path, name):
// the image and, when the skin has one, its mask (white opaque, black transparent; the image is white
// where the mask is black). A mask from an 8-bit "_8" companion holds levels of opacity and is blended.
#include <string>

#include "device/gdi/gdi_ids.h"

namespace skinner {

struct PictureKey {
    std::wstring path;  // the skin file
    std::wstring name;  // without extension
    int scale = 1;
    // Scale first, then path, then name, in ordinal order.
    bool operator<(const PictureKey& other) const {
        if (scale != other.scale)
            return scale < other.scale;
        if (path != other.path)
            return path < other.path;
        return name < other.name;
    }
};

class PictureRep {
  public:
    // Loads at once; a picture found nowhere stays not loaded.
    explicit PictureRep(const PictureKey& key);
    ~PictureRep();
    PictureRep(const PictureRep&) = delete;
    PictureRep& operator=(const PictureRep&) = delete;

    bool is_loaded() const { return bool(m_image); }
    // The image as loaded, before any enlargement by the loader (a scale variant's own size).
    int width() const { return m_width; }
    int height() const { return m_height; }
    device::BitmapId image() const { return m_image; }
    device::BitmapId mask() const { return m_mask; }
    bool has_alpha_mask() const { return m_alpha_mask; }
    int scale() const { return m_scale; }
    // What was asked for, for the message of a picture that failed to load.
    const std::wstring& name() const { return m_name; }
    const std::wstring& base_path() const { return m_base_path; }

  private:
    std::wstring m_name;
    std::wstring m_base_path;  // the folder of the skin file
    int m_width = 0;
    int m_height = 0;
    device::BitmapId m_image;
    device::BitmapId m_mask;
    bool m_alpha_mask = false;
    int m_scale = 1;
};

}  // namespace skinner
