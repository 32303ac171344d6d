/*
 * Sizes an output buffer from the frame's own header and has mp3_decode fill it through one decode
 * state kept for the decoder's whole life, so that each frame finds the history of those before
 * it; a failed step gives an empty PCMData.
 */
#include "audio/codecs/mp3/decoder_mp3.h"

#include "audio/codecs/mp3/mp3_decode.h"
#include "audio/formats/mp3/mp3_header.h"

namespace audio {
namespace {

bool is_mpeg_rate(int rate) {
    for (int r : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
        if (r == rate) {
            return true;
        }
    }
    return false;
}

}  // namespace

DecoderMP3::DecoderMP3() : m_state(mp3_decode_state_create()) {}

DecoderMP3::~DecoderMP3() {
    mp3_decode_state_destroy(m_state);
}

PCMData DecoderMP3::decode_block(const MP3Data& data) {
    if (m_state == nullptr || data.buffer.length() < 4) {
        return PCMData();
    }
    const auto header = parse_mp3_header(data.buffer.data());
    if (!header || !is_mpeg_rate(header->sample_rate)) {
        return PCMData();
    }
    // Two bytes per sample: 1152 samples in stereo ask for 4608 bytes. mp3_decode compares its
    // real need with this length before it writes.
    SharedBuffer out(header->samples_per_frame * header->channels * 2);
    int written = 0;
    const int status = mp3_decode(m_state, data.buffer.data(), data.buffer.length(), out.writable_data(),
                                  out.length(), 16, false, &written);
    if (status != kMP3Decoded) {
        return PCMData();
    }
    return PCMData(SharedBuffer::slice(out, 0, written), header->channels, 16, header->sample_rate);
}

}  // namespace audio
