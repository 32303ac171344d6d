#pragma once
// Codes 8000 Hz mono 16-bit PCM into 65-byte GSM 06.10 blocks (WAV49) for the GSM record chain; other PCM
// is dropped. In: PCM pushed or pulled; out: GSMData of one block each. Runs on the recording queue's
// thread when recording. The owner calls finish() at the end so that the last block is written.
#include "audio/codecs/block_encoder_pcm.h"
#include "audio/codecs/gsm/gsm_codec.h"
#include "audio/encoder.h"

namespace audio {

class EncoderGSM : public BlockEncoderPCM<GSMData>, public Encoder {
  public:
    int get_bitrate() override { return GSMCodec::kBitrate; }

  protected:
    GSMData encode_block(const PCMData& pcm) override;
    PCMData prepare_block(const PCMData& first) override;

  private:
    GSMCodec m_codec;
};

}  // namespace audio
