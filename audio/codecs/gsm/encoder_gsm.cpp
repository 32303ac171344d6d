/*
 * Supplies the GSM steps of the block encoder: the format check with its one-block PCM buffer, and
 * the coding of that buffer once full.
 */
#include "audio/codecs/gsm/encoder_gsm.h"

namespace audio {

PCMData EncoderGSM::prepare_block(const PCMData& first) {
    if (first.bits_per_sample != 16 || first.channels != 1 || first.sample_rate != GSMCodec::kSampleRate ||
        !m_codec.is_ok()) {
        // The accumulator stays empty, so the next pushed block is checked afresh.
        return PCMData();
    }
    PCMData block = first;
    block.buffer = SharedBuffer::create_sized(GSMCodec::kSamplesPerBlock * 2);
    return block;
}

GSMData EncoderGSM::encode_block(const PCMData& pcm) {
    GSMData out;
    out.buffer = SharedBuffer::create_sized(GSMCodec::kBlockBytes);
    m_codec.encode_block(pcm.buffer.data(), out.buffer.writable_data());
    return out;
}

}  // namespace audio
