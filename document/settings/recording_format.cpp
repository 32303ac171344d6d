/*
 * Checks a recording format against fixed limits and builds one from the settings. A format that
 * fails any test is replaced entirely, so values from a rejected one never mix with defaults.
 */
#include "document/settings/recording_format.h"

bool is_usable_recording_format(const RecordingFormat& format) {
    const bool coded = format.codec != L"PCM";
    if (format.codec != L"PCM" && format.codec != L"ADPCM" && format.codec != L"GSM" &&
        format.codec != L"mp3") {
        return false;
    }
    if (format.channels < 1 || format.channels > 2) {
        return false;
    }
    // 16 bits suit every codec, 8 only PCM: 8-bit PCM passes, 8-bit ADPCM does not.
    if (format.bits != 16 && (coded || format.bits != 8)) {
        return false;
    }
    if (format.sample_rate < 8000 || format.sample_rate > 48000) {
        return false;
    }
    if (format.codec == L"GSM" && (format.sample_rate != 8000 || format.channels != 1)) {
        return false;
    }
    // The bit rate decides for mp3 alone; both limits, 8000 and 320000, are allowed.
    return format.codec != L"mp3" || (format.bit_rate >= 8000 && format.bit_rate <= 320000);
}

RecordingFormat recording_format_of(const UserSettings& settings) {
    RecordingFormat format;
    format.codec = settings.codec;
    format.channels = settings.channels;
    format.bits = settings.bits;
    format.sample_rate = settings.samples;
    format.bit_rate = settings.bitrate;
    return is_usable_recording_format(format) ? format : RecordingFormat();
}
