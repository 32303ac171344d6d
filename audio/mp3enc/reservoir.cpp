// The bit reservoir: granules that need fewer bits than their share leave them for later granules, within
// the reach of the 9-bit (MPEG-1) or 8-bit (MPEG-2) main-data pointer. All sizes in bits.
#include <algorithm>

#include "audio/mp3enc/mp3enc_state.h"

void mp3enc_reservoir_begin(Mp3EncoderConfig* c, int frame_bits) {
    Mp3EncoderState* s = c->state;
    if (c->reservoir_off || frame_bits > 11520) {
        s->reservoir_max = 0;
    } else {
        s->reservoir_max = std::min(11520 - frame_bits, c->version == 1 ? 4088 : 2040);
    }
}

void mp3enc_reservoir_max_bits(const Mp3EncoderConfig* c, int mean_bits, int* target, int* extra) {
    const Mp3EncoderState* s = c->state;
    const int high = s->reservoir_max * 9 / 10;
    int add = 0;
    int t = mean_bits;
    if (s->reservoir_size > high) {
        add = s->reservoir_size - high;
        t = mean_bits + add;
    } else if (!c->reservoir_off) {
        t = static_cast<int>(mean_bits - 0.1 * mean_bits);
    }
    *target = t;
    *extra = std::max(std::min(s->reservoir_size, s->reservoir_max * 6 / 10) - add, 0);
}

void mp3enc_reservoir_adjust(Mp3EncoderState* s, const Mp3CodingRecord* r, int mean_bits) {
    s->reservoir_size += mean_bits / s->output_channels - r->part2_3_length;
}

void mp3enc_reservoir_end(Mp3EncoderState* s, int mean_bits) {
    if (s->output_channels == 2 && (mean_bits & 1)) {
        s->reservoir_size += 1;
    }
    int drain = s->reservoir_size - s->reservoir_max;
    if (drain <= 0) {
        drain = s->reservoir_size % 8;
    }
    s->drain_bits = drain;
    s->reservoir_size -= drain;
}
