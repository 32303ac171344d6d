#pragma once
// The "Info" frame that opens a constant-bit-rate Layer III stream: a frame of the stream's own format
// whose audio is silence (its side information is all zero) and whose body carries the stream's frame
// and byte counts and a LAME-style extension with the encoder's delay and end padding in samples.
// Gapless decoders (libmpg123 among them) take those to drop the lead-in and the last frame's fill, so
// the decoded length is exactly the source's; other decoders play the frame as 1 frame of silence.
//
// Layout (offsets from the tag's start, which follows the 4-byte header and the side information):
// "Info", flags 0x0F (frames, bytes, table of contents, quality), frame count (the audio frames, this
// one not counted), byte count (the whole stream, this frame included), a linear 100-entry table, quality
// 0; at 120 the extension: 9 characters of encoder name, revision and method (CBR), lowpass, gains 0,
// bit rate, delay and padding as two 12-bit fields, the stream's byte count, and the CRC-16 of the
// frame's bytes before the CRC.
#include <cstdint>
#include <vector>

namespace audio {

struct Mp3InfoFacts {
    int64_t audio_frames = 0;  // frames after the Info frame
    int64_t stream_bytes = 0;  // every byte of the stream, the Info frame's included
    int encoder_delay = 0;     // samples per channel the encoder put in front of the first sample
    int padding = 0;           // samples per channel after the last sample, the decoder's lead-out too
    int lowpass_hz = 0;
};

// Bytes of the tag and its extension, and the most either delay field holds.
constexpr int kMp3InfoTagBytes = 156;
constexpr int kMp3InfoMaxSamples = 4095;

// The Info frame for a stream whose frames carry `header` (its first frame's four bytes; the padding bit
// is cleared). Empty when the header is no Layer III header or its frame is too short for the tag.
std::vector<uint8_t> make_mp3_info_frame(const uint8_t* header, const Mp3InfoFacts& facts);

// Whether the frame starting at `frame` (`length` bytes available) is an Info or Xing frame.
bool is_mp3_info_frame(const uint8_t* frame, int length);

// Where in a frame of that header the tag starts: after the header and the side information.
int mp3_info_tag_offset(const uint8_t* header);

}  // namespace audio
