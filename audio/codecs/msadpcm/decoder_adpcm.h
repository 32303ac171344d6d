#pragma once
// Decodes the MS ADPCM blocks of a WAV file into 16-bit PCM for playback. Blocks of any consistent size
// decode (the sample count follows from the block size); a block with a damaged predictor plays as
// silence. In: ADPCMData of whole blocks; out: PCM. Runs on the player's thread.
#include "audio/codecs/block_decoder_pcm.h"

namespace audio {

class DecoderADPCM : public BlockDecoderPCM<ADPCMData> {
  protected:
    PCMData decode_block(const ADPCMData& data) override;
    // One block at a time: a block holds hundreds of frames.
    int blocks_for_frames(int) override { return 1; }
};

}  // namespace audio
