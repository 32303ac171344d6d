#pragma once
// The four-byte MPEG audio frame header (Layer I, II and III of MPEG-1, MPEG-2 and MPEG-2.5): what the
// MP3 reader recognises streams by and what the MP3 decoder sizes its output from. Free-format streams
// (bit-rate index 0) are not taken.
#include <cstdint>
#include <optional>

namespace audio {

struct MP3Header {
    int version = 0;            // 1 MPEG-1, 2 MPEG-2, 3 MPEG-2.5
    int layer = 0;              // 1, 2 or 3
    int channels = 0;           // 1 (single channel mode) or 2
    int sample_rate = 0;        // Hz
    int bit_rate = 0;           // kbit/s
    int frame_length = 0;       // bytes, padding included
    int samples_per_frame = 0;  // 384, 576 or 1152 (per channel)

    // Frames of one stream agree on these; bit rate and padding may change from frame to frame.
    bool matches(const MP3Header& other) const {
        return version == other.version && layer == other.layer && sample_rate == other.sample_rate &&
               samples_per_frame == other.samples_per_frame && channels == other.channels;
    }
};

// The header of the four bytes at `bytes`, or nothing when they are not a usable frame header.
std::optional<MP3Header> parse_mp3_header(const uint8_t* bytes);

}  // namespace audio
