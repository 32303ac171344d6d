// The GIF, JPEG and PNG decoders on arbitrary bytes behind a valid signature (chosen by the first byte):
// each must answer an error or a picture within the size limits, never crash or read outside the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/gdi/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const uint8_t kGif[] = {'G', 'I', 'F', '8', '9', 'a'};
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> bytes;
    switch (data[0] % 3) {
        case 0:
            bytes.assign(kGif, kGif + sizeof kGif);
            break;
        case 1:
            bytes.assign(kJpeg, kJpeg + sizeof kJpeg);
            break;
        default:
            bytes.assign(kPng, kPng + sizeof kPng);
            break;
    }
    bytes.insert(bytes.end(), data + 1, data + size);
    const device::DecodedPicture picture = device::decode_picture(bytes);
    if (picture.status == device::DecodeStatus::Ok &&
        !device::is_acceptable_picture_size(picture.pixels.width(), picture.pixels.height())) {
        std::abort();
    }
    return 0;
}
