#include "audio/codecs/msadpcm/decoder_adpcm.h"

#include <algorithm>

#include "audio/codecs/msadpcm/ms_adpcm.h"

namespace audio {

PCMData DecoderADPCM::decode_block(const ADPCMData& data) {
    const int spb = data.bits_per_sample == 4 && data.block_align <= msadpcm::kMaxBlockAlign
                        ? msadpcm::samples_per_block(data.block_align, data.channels)
                        : 0;
    const int blocks = spb > 0 ? data.buffer.length() / data.block_align : 0;
    if (blocks == 0) {
        return PCMData();
    }
    const int block_pcm = spb * data.channels * 2;
    PCMData out;
    out.buffer = SharedBuffer::create_sized(blocks * block_pcm);
    const int frames = data.frames > 0 ? std::min(data.frames, blocks * spb) : blocks * spb;
    out.channels = data.channels;
    out.bits_per_sample = 16;
    out.sample_rate = data.sample_rate;
    uint8_t* pcm = out.buffer.writable_data();
    for (int b = 0; b < blocks; ++b) {
        // A damaged block comes out silent; the blocks after it decode normally.
        msadpcm::decode_block(data.buffer.data() + b * data.block_align, data.channels, data.block_align,
                              pcm + b * block_pcm);
    }
    // The end of the last block of a file is padding, not sound.
    out.buffer = SharedBuffer::slice(out.buffer, 0, frames * data.channels * 2);
    return out;
}

}  // namespace audio
