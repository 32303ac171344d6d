/*
 * Converts captured seconds into a position in the codec's own unit. The time is first rounded to
 * whole sample frames, which PCM turns into bytes and the block codecs into full blocks; mp3 works
 * from seconds and bit rate directly. The arithmetic stays in double until the last step, so long
 * recordings saturate instead of overflowing.
 */
#include "document/recording_units.h"

#include <cmath>
#include <limits>

#include "audio/codecs/gsm/gsm_codec.h"
#include "audio/codecs/msadpcm/ms_adpcm.h"

namespace {

int32_t saturated(double units) {
    if (!std::isfinite(units) || units <= 0.0) {
        return 0;
    }
    // The limit is tested before the cast, since casting a larger double to int32_t is undefined.
    return units >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                : static_cast<int32_t>(units);
}

}  // namespace

int32_t recording_units(const std::wstring& codec, int channels, int sample_rate, int bits, int bit_rate,
                        double seconds) {
    if (channels < 1 || sample_rate <= 0 || !std::isfinite(seconds) || seconds <= 0.0) {
        return 0;
    }
    const double frames = std::floor(seconds * sample_rate + 0.5);
    if (codec == L"PCM") {
        // One second of 16-bit stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes.
        return saturated(frames * channels * (bits / 8));
    }
    if (codec == L"ADPCM") {
        const int per_block = audio::msadpcm::encoder_geometry(sample_rate, channels).samples_per_block;
        // A block that is only partly filled does not count, so the position is the start of the
        // block holding that moment.
        return per_block > 0 ? saturated(std::floor(frames / per_block)) : 0;
    }
    if (codec == L"GSM") {
        return saturated(std::floor(frames / audio::GSMCodec::kSamplesPerBlock));
    }
    if (codec == L"mp3") {
        return saturated(seconds * bit_rate / 8.0);
    }
    return 0;
}
