/*
 * Decodes a run of whole GSM blocks into one PCM buffer, in order, since the codec carries its
 * history from block to block.
 */
#include "audio/codecs/gsm/decoder_gsm.h"

namespace audio {

PCMData DecoderGSM::decode_block(const GSMData& data) {
    const int blocks = data.buffer.length() / GSMCodec::kBlockBytes;
    if (blocks == 0 || !m_codec.is_ok()) {
        return PCMData();
    }
    constexpr int kBlockPCM = GSMCodec::kSamplesPerBlock * 2;
    PCMData out;
    out.buffer = SharedBuffer::create_sized(blocks * kBlockPCM);
    out.channels = 1;
    out.bits_per_sample = 16;
    out.sample_rate = GSMCodec::kSampleRate;
    uint8_t* pcm = out.buffer.writable_data();
    for (int b = 0; b < blocks; ++b) {
        m_codec.decode_block(data.buffer.data() + b * GSMCodec::kBlockBytes, pcm + b * kBlockPCM);
    }
    // The end of the last block of a file is padding, not sound.
    const int frames = blocks * GSMCodec::kSamplesPerBlock;
    // With 320 samples per block, two blocks give 640 frames; if `data.frames` is 500, the first
    // 1000 bytes are kept. A count of 0 keeps everything.
    if (data.frames > 0 && data.frames < frames) {
        out.buffer = SharedBuffer::slice(out.buffer, 0, data.frames * 2);
    }
    return out;
}

}  // namespace audio
