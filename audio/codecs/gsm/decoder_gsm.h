#pragma once
// Decodes the 65-byte GSM 06.10 blocks (WAV49) of a WAV file into 8000 Hz mono 16-bit PCM for playback.
// In: GSMData of whole blocks (a trailing part block is ignored); out: PCM. The codec's history runs
// from block to block; after a seek decoding simply goes on with the new blocks. Runs on the player's
// thread.
#include "audio/codecs/block_decoder_pcm.h"
#include "audio/codecs/gsm/gsm_codec.h"

namespace audio {

class DecoderGSM : public BlockDecoderPCM<GSMData> {
  protected:
    PCMData decode_block(const GSMData& data) override;
    // Blocks for a number of frames, counted in 160-sample frames as the codec does.
    int blocks_for_frames(int frames) override { return static_cast<int>((int64_t(frames) + 159) / 160); }

  private:
    GSMCodec m_codec;
};

}  // namespace audio
