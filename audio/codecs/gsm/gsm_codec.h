#pragma once
// GSM 06.10 full-rate speech in the WAV49 framing of WAV files (format tag 49): 8000 Hz mono, blocks of
// 65 bytes that hold two 160-sample frames, the first in bytes 0-31 and the low half of byte 32, the
// second in the rest. libgsm does the speech coding; this class owns one libgsm state.
//
// The state carries the codec's history from frame to frame (and, in libgsm, one frame counter shared by
// both directions), so a codec either encodes or decodes, and it must see the blocks of one
// stream in order. A codec is used by one thread at a time.
#include <cstdint>

struct gsm_state;

namespace audio {

class GSMCodec {
  public:
    static constexpr int kBlockBytes = 65;
    static constexpr int kSamplesPerBlock = 320;
    static constexpr int kSampleRate = 8000;
    static constexpr int kBitrate = 13000;  // bits per second of the coded stream

    GSMCodec();
    ~GSMCodec();
    GSMCodec(const GSMCodec&) = delete;
    GSMCodec& operator=(const GSMCodec&) = delete;

    // False when libgsm could not create its state; the codec then codes nothing.
    bool is_ok() const { return m_state != nullptr; }

    // Codes 320 signed 16-bit little-endian samples into one 65-byte block.
    bool encode_block(const uint8_t* pcm, uint8_t* block);
    // Decodes one 65-byte block into 320 signed 16-bit little-endian samples.
    bool decode_block(const uint8_t* block, uint8_t* pcm);

  private:
    gsm_state* m_state = nullptr;
};

}  // namespace audio
