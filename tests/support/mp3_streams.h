#pragma once
// MP3 streams for the reader, decoder and chain tests: silent frames built by hand, and real streams
// coded by our own encoder stage (no outside MP3 encoder exists on the machines).
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// One silent MPEG-1 Layer III frame, 128 kbit/s, 44100 Hz, joint stereo: header FF FB 90 64 (92 64 with
// padding), empty side information and main data: 417 bytes (418 padded).
std::vector<uint8_t> silent_frame_44k(bool padding = false);
// One silent MPEG-2 Layer III frame, 64 kbit/s, 22050 Hz, single channel: header FF F3 80 C4, 208 bytes.
std::vector<uint8_t> silent_frame_22k_mono();
// One silent MPEG-2.5 Layer III frame, 64 kbit/s, 8000 Hz, single channel: FF E3 88 C4, 576 bytes.
std::vector<uint8_t> silent_frame_8k_mono();
// `count` copies of a frame, one after the other.
std::vector<uint8_t> repeat(const std::vector<uint8_t>& frame, int count);

// Interleaved 16-bit PCM coded by audio::EncoderMP3 at `kbps`; the bytes of the finished stream.
std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& interleaved, int channels, int rate, int kbps);

}  // namespace testing_support
