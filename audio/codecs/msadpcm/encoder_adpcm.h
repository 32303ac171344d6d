#pragma once
// Codes 16-bit PCM (mono or stereo, any rate) into MS ADPCM blocks for the ADPCM record chain; the block
// size follows from the rate and channels (ms_adpcm.h). Other PCM is dropped.
// In: PCM pushed or pulled; out: ADPCMData of one block each. Runs on the recording queue's thread when
// recording. The owner calls finish() at the end so that the last, partly filled block is written.
#include "audio/codecs/block_encoder_pcm.h"
#include "audio/encoder.h"

namespace audio {

class EncoderADPCM : public BlockEncoderPCM<ADPCMData>, public Encoder {
  public:
    // block align x rate x 8 / samples per block; 0 until the first block of a usable format.
    int get_bitrate() override;

  protected:
    ADPCMData encode_block(const PCMData& pcm) override;
    PCMData prepare_block(const PCMData& first) override;

  private:
    int m_bitrate = 0;
    int m_block_align = 0;
};

}  // namespace audio
