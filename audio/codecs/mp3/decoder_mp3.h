#pragma once
// Decodes the frames of the MP3 reader into 16-bit PCM for playback, one frame per pull, with libmad
// (mp3_decode.h). In: MP3Data (a frame and the bytes behind it); out: PCM of the frame's channels and
// rate. A frame that does not parse, has a rate outside the MPEG rates or that libmad rejects gives
// nothing and is skipped (after a seek the first frames may lack their bit reservoir). Runs on the
// player's thread; a conversion's worker when converting.
#include "audio/codecs/block_decoder_pcm.h"

namespace audio {

struct MP3DecodeState;

class DecoderMP3 : public BlockDecoderPCM<MP3Data> {
  public:
    DecoderMP3();
    ~DecoderMP3() override;

  protected:
    PCMData decode_block(const MP3Data& data) override;
    int blocks_for_frames(int) override { return 1; }

  private:
    MP3DecodeState* m_state = nullptr;
};

}  // namespace audio
