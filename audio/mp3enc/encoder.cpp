// The front end of the engine: input buffering into frames, the per-frame driver, the flush and the copy-out
// of complete bytes.
#include <algorithm>
#include <cstring>

#include "audio/mp3enc/format_tables.h"
#include "audio/mp3enc/mp3enc_state.h"

namespace {

// Samples that must be buffered before a frame is coded: the frame plus the filterbank's look-ahead.
int frame_threshold(const Mp3EncoderConfig* c) {
    return std::max(c->frame_samples + 752, 576 * c->state->granules + 862);
}

void prime_filterbank(Mp3EncoderConfig* c) {
    Mp3EncoderState* s = c->state;
    s->first_frame_done = 1;
    s->fractional_slots = ((c->version + 1) * 72000 * c->bit_rate) % c->output_rate;
    s->slot_lag = s->fractional_slots;
    // The first coded granule needs subband samples of the 576 samples before it as its previous granule.
    for (int ch = 0; ch < s->output_channels; ++ch) {
        std::memset(s->prime[ch], 0, sizeof(s->prime[ch]));
        std::memcpy(s->prime[ch] + 576 * s->granules, s->frame_buffer[ch], 852 * sizeof(int16_t));
    }
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->output_channels; ++ch) {
            s->records[gr][ch].block_type = 2;
        }
    }
    mp3enc_transform(s, s->prime[0], s->prime[1], true);
    if (!s->tables_made) {
        mp3enc_make_steps(s);
        mp3enc_make_region_table(s);
        s->tables_made = 1;
    }
}

// Codes one frame from the start of the frame buffer and copies its complete bytes out when they fit.
int code_frame(Mp3EncoderConfig* c, uint8_t* out, int room, bool* kept) {
    Mp3EncoderState* s = c->state;
    if (!s->first_frame_done) {
        prime_filterbank(c);
    }
    s->slot_lag -= s->fractional_slots;
    if (s->slot_lag < 0) {
        s->slot_lag += c->output_rate;
        s->padding = 1;
    } else {
        s->padding = 0;
    }
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->output_channels; ++ch) {
            s->records[gr][ch].block_type = 0;
        }
    }
    mp3enc_transform(s, s->frame_buffer[0], s->frame_buffer[1], false);
    s->ms_flag = (c->mode == 1) ? 2 : 0;
    const double ms_ratio[2] = {0.5, 0.5};
    mp3enc_iteration_loop(c, ms_ratio);
    mp3enc_format_frame(c, mp3enc_frame_bits(c));
    if (*kept) {
        return 0;  // earlier bytes of this call are still inside: keep the order
    }
    const int n = mp3enc_copy_out(s, out, room);
    if (n < 0) {
        *kept = true;
        return 0;
    }
    return n;
}

}  // namespace

int mp3enc_frame_bits(const Mp3EncoderConfig* c) {
    const Mp3EncoderState* s = c->state;
    const int kbps = s->bit_rate_index > 0 ? kMp3BitRates[c->version][s->bit_rate_index] : c->bit_rate;
    return 8 * ((c->version + 1) * 72000 * kbps / c->output_rate + s->padding);
}

int mp3enc_copy_out(Mp3EncoderState* s, uint8_t* out, int room) {
    const int count = s->byte_index + 1;
    if (count <= 0) {
        return 0;
    }
    if (room > 0 && count > room) {
        return -1;
    }
    std::memcpy(out, s->bits, static_cast<size_t>(count));
    s->byte_index = -1;
    s->bit_index = 0;
    return count;
}

int mp3enc_encode(Mp3EncoderConfig* c, const int16_t* left, const int16_t* right, int count, uint8_t* out,
                  int room) {
    if (c == nullptr || left == nullptr || count <= 0) {
        return 0;
    }
    if (right == nullptr) {
        right = left;  // two channels without a right array: code the left one twice
    }
    if (count > kMp3MaxEncodeSamples) {
        int total = 0;
        for (int done = 0; done < count; done += kMp3MaxEncodeSamples) {
            const int part = std::min(kMp3MaxEncodeSamples, count - done);
            const int n = mp3enc_encode(c, left + done, right + done, part, out + total,
                                        room > 0 ? std::max(room - total, 1) : 0);
            if (n < 0) {
                return total > 0 ? total : -1;
            }
            total += n;
        }
        return total;
    }
    Mp3EncoderState* s = c->state;
    int written = mp3enc_copy_out(s, out, room);
    if (written < 0) {
        return -1;
    }
    const int threshold = frame_threshold(c);
    s->produced_in_call = 0;
    bool kept = false;
    int position = 0;
    while (position < count) {
        int16_t* const dest[2] = {s->frame_buffer[0] + s->samples_buffered,
                                  s->frame_buffer[1] + s->samples_buffered};
        const int16_t* const src[2] = {left + position, right + position};
        int used = 0;
        int produced = 0;
        mp3enc_fill_buffer(c, dest, src, count - position, &used, &produced);
        position += used;
        s->samples_buffered += produced;
        s->samples_to_encode += produced;
        s->produced_in_call += produced;
        if (s->samples_buffered >= threshold) {
            written += code_frame(c, out + written, room > 0 ? std::max(room - written, 1) : 0, &kept);
            s->samples_buffered -= c->frame_samples;
            s->samples_to_encode -= c->frame_samples;
            for (int ch = 0; ch < s->output_channels; ++ch) {
                std::memmove(s->frame_buffer[ch], s->frame_buffer[ch] + c->frame_samples,
                             static_cast<size_t>(s->samples_buffered) * sizeof(int16_t));
            }
        }
        if (used == 0 && produced == 0) {
            break;  // the resampler made no progress; never spin
        }
    }
    return written;
}

int mp3enc_flush(Mp3EncoderConfig* c, uint8_t* out, int room) {
    if (c == nullptr) {
        return 0;
    }
    Mp3EncoderState* s = c->state;
    static const int16_t kZeros[kMp3MaxEncodeSamples] = {};
    int total = 0;
    while (s->samples_to_encode > 0) {
        const int n = mp3enc_encode(c, kZeros, kZeros, c->frame_samples, out + total,
                                    room > 0 ? std::max(room - total, 1) : 0);
        if (n < 0) {
            return total > 0 ? total : -1;
        }
        total += n;
        // The zeros count as output samples: with resampling, F input samples make F / ratio of them, so
        // lowering by F (right at equal rates) would end the flush before the last real samples are coded.
        s->samples_to_encode -= s->produced_in_call;
    }
    mp3enc_flush_bitstream(c);
    const int n = mp3enc_copy_out(s, out + total, room > 0 ? std::max(room - total, 1) : 0);
    if (n < 0) {
        return total > 0 ? total : -1;
    }
    return total + n;
}
