// The BMP reader on arbitrary bytes: it must answer an error or a picture whose size agrees with the
// header limits, never read outside the input or allocate beyond them. Inputs that start with "BM" and
// carry a plausible info-header size reach the deep checks; the driver's random bytes rarely do, so the
// first bytes are forced into that shape half of the time.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/gdi/picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size > 18 && (data[0] & 1)) {
        bytes[0] = 'B';
        bytes[1] = 'M';
        bytes[14] = 40;
        bytes[15] = bytes[16] = bytes[17] = 0;
    }
    const device::DecodedPicture picture = device::decode_bmp(bytes);
    if (picture.status == device::DecodeStatus::Ok) {
        const auto& p = picture.pixels;
        if (!device::is_acceptable_picture_size(p.width(), p.height()))
            std::abort();
        volatile uint32_t sum = 0;
        for (int y = 0; y < p.height(); ++y)
            sum = sum + p.row(y)[p.width() - 1];
    }
    return 0;
}
