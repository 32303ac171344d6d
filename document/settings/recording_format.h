#pragma once
// The recording format of the settings (codec, channels, bits, sample rate, bit rate) as the recorder
// and the record chains can make it. The settings file is text a person may edit: a value out of
// range (a hundred thousand channels, a codec nobody knows) must not reach the sound device or the
// buffer allocations, so such a format is replaced as a whole by the default one (mp3, mono, 16 bits,
// 22050 Hz, 32 kbit/s).
#include <string>

#include "document/settings/user_settings.h"

struct RecordingFormat {
    std::wstring codec = L"mp3";
    int channels = 1;
    int bits = 16;
    int sample_rate = 22050;
    int bit_rate = 32000;

    bool operator==(const RecordingFormat&) const = default;
};

// Codec "PCM", "ADPCM", "GSM" or "mp3" (exactly); 1 or 2 channels; 8 or 16 bits (16 for the coded
// ones); 8000..48000 Hz (8000 for GSM); a bit rate of 8..320 kbit/s for mp3 (the others' bit rate is
// only shown, never used, and is kept as it is).
bool is_usable_recording_format(const RecordingFormat& format);
// The settings' format when it is usable, else the default.
RecordingFormat recording_format_of(const UserSettings& settings);
