#include "audio/formats/mp3/mp3_header.h"

namespace audio {
namespace {

// kbit/s by bit-rate index (0 = free format, 15 = reserved), from the MPEG audio standards.
constexpr int kBitRatesV1[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // Layer III
};
// MPEG-2 and MPEG-2.5 share these rows; Layers II and III share one.
constexpr int kBitRatesV2[2][16] = {
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // Layers II and III
};
constexpr int kSampleRates[3][3] = {
    {44100, 48000, 32000},  // MPEG-1
    {22050, 24000, 16000},  // MPEG-2
    {11025, 12000, 8000},   // MPEG-2.5
};

}  // namespace

std::optional<MP3Header> parse_mp3_header(const uint8_t* bytes) {
    const uint32_t h = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
                       uint32_t(bytes[3]);
    const int layer_bits = (h >> 17) & 3;
    const int rate_index = (h >> 12) & 15;
    const int frequency_index = (h >> 10) & 3;
    if ((h & 0xFFE00000u) != 0xFFE00000u || layer_bits == 0 || rate_index == 0 || rate_index == 15 ||
        frequency_index == 3) {
        return std::nullopt;
    }
    MP3Header header;
    const bool bit20 = (h >> 20) & 1;
    const bool bit19 = (h >> 19) & 1;
    // The reserved version code 01 is read as MPEG-2.5 as well.
    header.version = bit20 ? (bit19 ? 1 : 2) : 3;
    header.layer = 4 - layer_bits;
    header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    if (header.version == 1) {
        header.bit_rate = kBitRatesV1[header.layer - 1][rate_index];
    } else {
        header.bit_rate = kBitRatesV2[header.layer == 1 ? 0 : 1][rate_index];
    }
    header.sample_rate = kSampleRates[header.version - 1][frequency_index];
    if (header.bit_rate == 0 || header.sample_rate == 0) {
        return std::nullopt;
    }
    const int padding = (h >> 9) & 1;
    if (header.layer == 1) {
        header.frame_length = (12000 * header.bit_rate / header.sample_rate + padding) * 4;
        header.samples_per_frame = 384;
    } else if (header.layer == 3 && header.version != 1) {
        header.frame_length = 72000 * header.bit_rate / header.sample_rate + padding;
        header.samples_per_frame = 576;
    } else {
        header.frame_length = 144000 * header.bit_rate / header.sample_rate + padding;
        header.samples_per_frame = 1152;
    }
    return header;
}

}  // namespace audio
