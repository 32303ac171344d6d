/*
 * prepare_block fixes the block geometry from the first PCM's format, and encode_block relies on
 * the stored m_block_align to size and code each block after it.
 */
#include "audio/codecs/msadpcm/encoder_adpcm.h"

#include "audio/codecs/msadpcm/ms_adpcm.h"

namespace audio {

int EncoderADPCM::get_bitrate() {
    liba::Lock lock(this->stage_lock());
    return m_bitrate;
}

PCMData EncoderADPCM::prepare_block(const PCMData& first) {
    if (first.bits_per_sample != 16 || first.channels < 1 || first.channels > 2 || first.sample_rate <= 0) {
        return PCMData();
    }
    const msadpcm::BlockGeometry g = msadpcm::encoder_geometry(first.sample_rate, first.channels);
    m_block_align = g.block_align;
    // The product is 64-bit because 96000 Hz stereo reaches 4096 * 96000 * 8 = 3145728000, beyond
    // int; 44100 Hz stereo gives 2048 * 44100 * 8 / 2036 = 354879.
    m_bitrate = static_cast<int>(int64_t(g.block_align) * first.sample_rate * 8 / g.samples_per_block);
    PCMData block = first;
    block.buffer = SharedBuffer::create_sized(g.samples_per_block * first.channels * 2);
    return block;
}

ADPCMData EncoderADPCM::encode_block(const PCMData& pcm) {
    ADPCMData out;
    out.buffer = SharedBuffer::create_sized(m_block_align);
    // pcm must hold the full samples_per_block frames, as its length is not passed on.
    msadpcm::encode_block(pcm.buffer.data(), pcm.channels, m_block_align, out.buffer.writable_data());
    out.channels = pcm.channels;
    out.bits_per_sample = 4;
    out.sample_rate = pcm.sample_rate;
    out.block_align = m_block_align;
    return out;
}

}  // namespace audio
