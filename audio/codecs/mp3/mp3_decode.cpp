#include "audio/codecs/mp3/mp3_decode.h"

#include <mad.h>

#include <new>

namespace audio {

struct MP3DecodeState {
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
};

MP3DecodeState* mp3_decode_state_create() {
    auto* state = new (std::nothrow) MP3DecodeState{};
    if (state == nullptr) {
        return nullptr;
    }
    mad_stream_init(&state->stream);
    mad_frame_init(&state->frame);
    mad_synth_init(&state->synth);
    return state;
}

void mp3_decode_state_destroy(MP3DecodeState* state) {
    if (state == nullptr) {
        return;
    }
    mad_synth_finish(&state->synth);
    mad_frame_finish(&state->frame);
    mad_stream_finish(&state->stream);
    delete state;
}

void mp3_convert_samples(const int32_t* samples, int count, int bits, uint8_t* output, int stride) {
    const int significant = bits < 24 ? bits : 24;
    const int shift = 29 - significant;
    const int32_t low_bits = (int32_t(1) << shift) - 1;
    int64_t error = 0;
    for (int i = 0; i < count; ++i, output += stride) {
        const int64_t v = int64_t(samples[i]) + error;
        int64_t q = v;
        if (v >= 0x10000000) {
            q = 0x0FFFFFFF;
        } else if (v < -0x10000000) {
            q = -0x10000000;
        }
        q &= ~int64_t(low_bits);  // towards minus infinity
        error = v - q;
        const int32_t value = static_cast<int32_t>(q >> shift);
        switch (bits) {
            case 8:
                output[0] = static_cast<uint8_t>(value + 128);
                break;
            case 16:
                output[0] = static_cast<uint8_t>(value);
                output[1] = static_cast<uint8_t>(value >> 8);
                break;
            case 24:
                output[0] = static_cast<uint8_t>(value);
                output[1] = static_cast<uint8_t>(value >> 8);
                output[2] = static_cast<uint8_t>(value >> 16);
                break;
            case 32: {
                const uint32_t wide = static_cast<uint32_t>(value) << 8;
                output[0] = static_cast<uint8_t>(wide);
                output[1] = static_cast<uint8_t>(wide >> 8);
                output[2] = static_cast<uint8_t>(wide >> 16);
                output[3] = static_cast<uint8_t>(wide >> 24);
                break;
            }
            default:
                break;
        }
    }
}

int mp3_decode(MP3DecodeState* state, const uint8_t* coded, int coded_bytes, uint8_t* output, int capacity,
               int bits, bool half_rate, int* written) {
    if (state == nullptr || coded_bytes <= 0) {
        return kMP3NeedsInput;
    }
    mad_stream_buffer(&state->stream, coded, static_cast<unsigned long>(coded_bytes));
    if (mad_frame_decode(&state->frame, &state->stream) == -1) {
        if (state->stream.error == MAD_ERROR_BUFLEN) {
            return kMP3NeedsInput;
        }
        return MAD_RECOVERABLE(state->stream.error) ? kMP3Recoverable : kMP3Unrecoverable;
    }
    if (half_rate) {
        state->frame.options |= MAD_OPTION_HALFSAMPLERATE;
    } else {
        state->frame.options &= ~MAD_OPTION_HALFSAMPLERATE;
    }
    mad_synth_frame(&state->synth, &state->frame);
    const mad_pcm& pcm = state->synth.pcm;
    const int channels = pcm.channels;
    const int sample_bytes = bits / 8;
    const int64_t needed = int64_t(pcm.length) * channels * bits / 8;
    if (capacity < needed) {
        return kMP3OutputTooSmall;
    }
    const int stride = sample_bytes * channels;
    for (int c = 0; c < channels && c < 2; ++c) {
        mp3_convert_samples(pcm.samples[c], pcm.length, bits, output + c * sample_bytes, stride);
    }
    if (written != nullptr) {
        *written = static_cast<int>(needed);
    }
    return kMP3Decoded;
}

}  // namespace audio
