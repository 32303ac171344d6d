// Finding and loading a skin picture: scale variants, mask companions, and the search over the skin
// archive and the skin's folder.
#include "skinner/draw/picture_rep.h"

#include <optional>

#include "device/gdi/gdi.h"
#include "device/gdi/picture_codec.h"
#include "skinner/draw/picture_files.h"
#include "skinner/skin/skin_file/skin_report.h"

namespace skinner {
namespace {

// A decoded picture and its file's depth, or nothing.
struct Found {
    device::PixelBuffer pixels;
    int bits = 0;
};

// What one step of the search gives: a picture, nothing (try the next step), or the end of the search.
enum class Step { Found, Next, Stop };

Step try_decoded(const std::optional<PictureBytes>& bytes, bool error_stops, std::optional<Found>& out) {
    if (!bytes)
        return Step::Next;
    device::DecodedPicture picture = device::decode_picture(*bytes);
    if (picture.status == device::DecodeStatus::Ok) {
        out = Found{std::move(picture.pixels), picture.bits_per_pixel};
        return Step::Found;
    }
    if (!picture.error.empty())
        skin_log(L"picture: " + std::wstring(picture.error.begin(), picture.error.end()) + L"\n");
    return error_stops ? Step::Stop : Step::Next;
}

// The search order for one name. The archive's ".gif" and ".bmp" entries go through the picture decoder,
// whose error ends the search (our decoder is also the raw bitmap reader, so no second BMP attempt
// follows). A folder ".png" that does not decode lets the search go on; a folder ".bmp", ".gif" or ".jpg"
// that exists is the answer, decoded or not.
std::optional<Found> find_image(PictureFiles& files, const std::wstring& name) {
    std::optional<Found> found;
    struct Candidate {
        const wchar_t* extension;
        bool archive;
        bool error_stops;
        bool present_stops;
    };
    static const Candidate kOrder[] = {
        {L".gif", true, true, false}, {L".bmp", true, true, false}, {L".png", false, false, false},
        {L".bmp", false, true, true}, {L".gif", false, true, true}, {L".jpg", false, true, true},
    };
    for (const Candidate& c : kOrder) {
        const std::wstring file = name + c.extension;
        const auto bytes = c.archive ? files.read_archive_entry(file) : files.read_folder_file(file);
        const Step step = try_decoded(bytes, c.error_stops, found);
        if (step == Step::Found)
            return found;
        if (step == Step::Stop || (bytes && c.present_stops))
            return std::nullopt;
    }
    return std::nullopt;
}

struct BitmapSet {
    std::optional<Found> image;
    std::optional<Found> mask;
    bool alpha = false;
};

BitmapSet load_bitmap_set(const std::wstring& path, const std::wstring& name) {
    BitmapSet set;
    std::unique_ptr<PictureFiles> files = open_picture_files(path);
    set.image = find_image(*files, name);
    if (!set.image)
        return set;
    set.mask = find_image(*files, name + L"_1");
    if (!set.mask) {
        set.mask = find_image(*files, name + L"_8");
        set.alpha = bool(set.mask);
    }
    return set;
}

// A compatible bitmap of the picture enlarged to (width x scale, height x scale) of `size_of`'s size.
device::PixelBuffer enlarged(const device::PixelBuffer& pixels, int width, int height, int scale) {
    const int w = int(double(width) * double(scale));
    const int h = int(double(height) * double(scale));
    if (!device::is_acceptable_picture_size(w, h))
        return {};
    device::PixelBuffer out(w, h);
    device::raster::stretch(out, {0, 0, w, h}, {0, 0, w, h}, pixels, {0, 0, pixels.width(), pixels.height()},
                            device::Rop::SrcCopy);
    return out;
}

}  // namespace

PictureRep::PictureRep(const PictureKey& key)
    : m_name(key.name), m_base_path(key.path.substr(0, key.path.find_last_of(L'/') + 1)), m_scale(key.scale) {
    BitmapSet set;
    bool scaled = false;
    if (key.scale != 1) {
        set = load_bitmap_set(key.path, key.name + L"_x" + std::to_wstring(key.scale));
        scaled = bool(set.image);
    }
    if (!set.image)
        set = load_bitmap_set(key.path, key.name);
    if (!set.image)
        return;
    m_width = set.image->pixels.width();
    m_height = set.image->pixels.height();
    m_alpha_mask = set.alpha;
    device::PixelBuffer image = std::move(set.image->pixels);
    std::optional<device::PixelBuffer> mask;
    if (set.mask)
        mask = std::move(set.mask->pixels);
    if (key.scale != 1 && !scaled) {
        image = enlarged(image, m_width, m_height, key.scale);
        if (mask)
            mask = enlarged(*mask, m_width, m_height, key.scale);
        skin_log(L"picture " + key.name + L": " + std::to_wstring(m_width) + L"x" +
                 std::to_wstring(m_height) + L" image bits " + std::to_wstring(set.image->bits) +
                 L", mask bits " + std::to_wstring(set.mask ? set.mask->bits : 0) + L"\n");
        if (image.width() == 0 || (mask && mask->width() == 0))
            return;
    }
    m_image = device::create_bitmap_from(std::move(image), set.image->bits);
    if (mask)
        m_mask = device::create_bitmap_from(std::move(*mask), set.mask->bits);
    if (!m_image || (mask && !m_mask)) {
        if (m_image)
            device::delete_bitmap(m_image);
        if (m_mask)
            device::delete_bitmap(m_mask);
        m_image = {};
        m_mask = {};
    }
}

PictureRep::~PictureRep() {
    if (m_image)
        device::delete_bitmap(m_image);
    if (m_mask)
        device::delete_bitmap(m_mask);
}

}  // namespace skinner
