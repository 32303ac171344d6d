/*
 * Scales each sample by the left or right volume word, picked by its position in the whole buffer,
 * so a buffer can be processed in pieces.
 */
#include "device/sound/software_volume.h"

namespace device {

void apply_software_volume(uint8_t* data, size_t bytes, int channels, int bits, size_t first_sample,
                           uint32_t volume) {
    if (volume == 0xFFFFFFFFu || channels < 1) {
        return;
    }
    const int32_t left = static_cast<int32_t>(volume & 0xFFFF);
    const int32_t right = static_cast<int32_t>(volume >> 16);
    auto word_for = [&](size_t sample_index) {
        return (channels == 2 && sample_index % 2 == 1) ? right : left;
    };
    if (bits == 8) {
        for (size_t i = 0; i < bytes; ++i) {
            const int32_t s = static_cast<int32_t>(data[i]) - 128;
            // With word 0x8000, byte 228 gives s = 100, scaled to 50 and stored as 178.
            data[i] = static_cast<uint8_t>(128 + s * word_for(first_sample + i) / 0xFFFF);
        }
        return;
    }
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const int32_t s = static_cast<int16_t>(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
        // The product fits 32 bits even at the extreme: -32768 x 65535 = -2147450880.
        const int32_t v = s * word_for(first_sample + i / 2) / 0xFFFF;
        const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
        data[i] = static_cast<uint8_t>(u & 0xFF);
        data[i + 1] = static_cast<uint8_t>(u >> 8);
    }
}

}  // namespace device
