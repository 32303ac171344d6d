#pragma once
// Positions inside a recording in the units of the reader that will later play the file: bytes of PCM
// data, MS ADPCM or GSM 06.10 blocks, MP3 byte offsets. A bookmark made while recording is placed from
// the seconds captured so far (the time meter), not from what the writer behind the queue has reached,
// which lags by whatever is still queued or held by the encoder.
#include <cstdint>
#include <string>

// `seconds` of sound at the recorder's format, coded as `codec` ("PCM", "ADPCM", "GSM", "mp3") at
// `bit_rate` bits per second (used for mp3 only). 0 for an unknown codec or format.
int32_t recording_units(const std::wstring& codec, int channels, int sample_rate, int bits, int bit_rate,
                        double seconds);
