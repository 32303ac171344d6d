/*
 * Builds PCM formats with their derived sizes and checks formats before a device is opened with
 * them; building does not validate.
 */
#include "device/sound/wave_types.h"

namespace device {

WaveFormat WaveFormat::pcm(int channels, int sample_rate, int bits) {
    WaveFormat format;
    format.channels = static_cast<uint16_t>(channels);
    format.samples_per_sec = static_cast<uint32_t>(sample_rate);
    format.bits_per_sample = static_cast<uint16_t>(bits);
    // Bits round up to whole bytes: 16-bit stereo gives 2 x 2 = 4 bytes a frame, at 44100 Hz
    // 176400 bytes a second.
    format.block_align = static_cast<uint16_t>(channels * ((bits + 7) / 8));
    format.avg_bytes_per_sec = format.samples_per_sec * format.block_align;
    return format;
}

bool WaveFormat::is_valid() const {
    return format_tag == 1 && (channels == 1 || channels == 2) &&
           (bits_per_sample == 8 || bits_per_sample == 16) && samples_per_sec >= 1000 &&
           samples_per_sec <= 192000 && block_align == channels * (bits_per_sample / 8);
}

}  // namespace device
