/*
 * Reads each listed PNG file whole into memory and decodes it, keeping the pictures that come out
 * with a real size.
 */
#include "device/screen/desktop_identity.h"

#include <fstream>
#include <iterator>

#include "device/base/diagnostics.h"

namespace device {

std::vector<RgbaPicture> read_icon_files(const std::vector<std::string>& paths) {
    std::vector<RgbaPicture> icons;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        RgbaPicture picture = decode_png_rgba(bytes);
        // A file that did not open gives an empty byte vector, so a failed open and a failed
        // decode are both caught by this size test.
        if (picture.width > 0 && picture.height > 0) {
            icons.push_back(std::move(picture));
        } else {
            diagnostic("screen: the window icon " + path + " cannot be read");
        }
    }
    return icons;
}

}  // namespace device
