// Creation of the engine: the handle, the derivation of the output format from input rate, channels and bit
// rate, and release.
#include <cmath>
#include <cstdlib>
#include <new>

#include "audio/mp3enc/format_tables.h"
#include "audio/mp3enc/mp3enc_state.h"

namespace {

constexpr int kMinInputRate = 1000;
constexpr int kMaxInputRate = 192000;

// The smallest legal output rate not below `rate`, or 0 when there is none.
int legal_rate_at_least(int rate) {
    // The first match is the smallest only if the table runs in ascending order.
    for (int candidate : kMp3OutputRates) {
        if (candidate >= rate) {
            return candidate;
        }
    }
    return 0;
}

// Output rate for an input rate: 3 % below the input is still taken as that rate; above 44100 it is 48000.
int output_rate_for_input(int input_rate) {
    // For example, 22730 Hz gives 22048 and selects 22050, while 46010 gives 44629, which is above
    // 44100, and selects 48000.
    const int wanted = static_cast<int>(0.97 * input_rate);
    return wanted > 44100 ? 48000 : legal_rate_at_least(wanted);
}

// The cut-off in Hz that suits a total bit rate in bit/s, with the channel weight 2.0 for joint stereo.
double optimum_bandwidth(unsigned total_bits, int rate, float channel_weight) {
    // Bits per second spent on header and side information: bytes per frame x 8 / 1152 samples x
    // rate, or / 576 at the lower rates. Stereo at 44100 gives 36 x 44100 / 144 = 11025.
    unsigned side;
    if (rate >= 32000) {
        side = static_cast<unsigned>((channel_weight == 1.0f ? 21 : 36) * rate / 144);
    } else {
        side = static_cast<unsigned>((channel_weight == 1.0f ? 13 : 21) * rate / 72);
    }
    float b = static_cast<float>(total_bits - side);
    // Joint stereo counts as 1.75 channels. At 128 kbit/s and 44100 Hz, 116975 / 1.75 / 2 is about
    // 33421, and the division by the logarithm below gives a cut-off near 15400 Hz.
    if (channel_weight >= 2.0f) {
        b = b / (1.75f + 0.25f * (channel_weight - 2.0f));
    }
    b = b * 0.5f;
    float f = b / std::log10(b * 0.004425f);
    // Only a quarter of the excess over 18400 counts: 20000 becomes 18800.
    if (f > 18400.0f) {
        f = 18400.0f + (f - 18400.0f) * 0.25f;
    }
    return std::fmin(f, 0.5f * static_cast<float>(rate));
}

// The entry of the version's bit-rate row closest to `kbps`; ties keep the earlier entry.
int closest_bit_rate(int version, int kbps) {
    int best = kMp3BitRates[version][0];
    for (int i = 1; i < 15; ++i) {
        if (std::abs(kMp3BitRates[version][i] - kbps) < std::abs(best - kbps)) {
            best = kMp3BitRates[version][i];
        }
    }
    return best;
}

// Returns null when either allocation fails, freeing the first if the second fails, so a non-null
// handle has a state.
Mp3EncoderConfig* new_config() {
    auto* config = new (std::nothrow) Mp3EncoderConfig{};
    if (config == nullptr) {
        return nullptr;
    }
    config->state = new (std::nothrow) Mp3EncoderState{};
    if (config->state == nullptr) {
        delete config;
        return nullptr;
    }
    config->mode = 3;
    return config;
}

// Settles bit rate and output rate first, because the frame size, cut-off and band tables all
// derive from them. On false the handle is only partly filled and the caller must release it.
bool init_params(Mp3EncoderConfig* c) {
    Mp3EncoderState* s = c->state;
    // These are the mode codes of the frame header: 1 is joint stereo, 3 is mono.
    c->mode = (c->channels == 2) ? 1 : 3;
    s->output_channels = (c->mode == 3) ? 1 : 2;
    s->input_channels = c->channels;
    s->ms_flag = 0;

    int version = 0;
    int index = 0;
    // With neither value given, this ratio makes 44100 Hz stereo come out at 128 kbit/s: 44100 x 2
    // x 16 / 11025.
    if (c->bit_rate == 0 && c->compression_ratio == 0) {
        c->compression_ratio = 11.025f;
    }
    if (c->compression_ratio > 0) {
        if (c->output_rate == 0) {
            c->output_rate = output_rate_for_input(c->input_rate);
        }
        if (!mp3_rate_info(c->output_rate, &version, &index)) {
            return false;
        }
        c->bit_rate =
            static_cast<int>(c->output_rate * s->output_channels * 16 / (c->compression_ratio * 1000));
        c->bit_rate = closest_bit_rate(version, c->bit_rate);
    }
    if (c->output_rate == 0) {
        c->output_rate = output_rate_for_input(c->input_rate);
        if (c->bit_rate > 0) {
            const float ratio = c->output_rate * 16.0f * s->output_channels / (1000.0f * c->bit_rate);
            // Too many samples for the bits: lower the output rate towards a ratio of 10. Stereo
            // at 44100 Hz and 64 kbit/s has ratio 22.05, so 64 x 10000 / 32 = 20000 is wanted and
            // 22050 chosen.
            if (ratio > 13.0f) {
                c->output_rate = legal_rate_at_least(c->bit_rate * 10000 / (16 * s->output_channels));
            }
        }
    }
    // Looks the rate up again because it may have been chosen just above; version and index must
    // match the final rate.
    if (c->bit_rate <= 0 || !mp3_rate_info(c->output_rate, &version, &index)) {
        return false;
    }

    s->granules = (c->output_rate <= 24000) ? 1 : 2;
    c->frame_samples = 576 * s->granules;
    s->resample_ratio = static_cast<float>(c->input_rate) / static_cast<float>(c->output_rate);
    // Recomputed because the rates may have been rounded to legal values; dividing by it below
    // gives back the bit rate in bit/s.
    c->compression_ratio = c->output_rate * 16.0f * s->output_channels / (1000.0f * c->bit_rate);

    const auto total_bits =
        static_cast<unsigned>(c->output_rate * 16.0f * s->output_channels / c->compression_ratio);
    c->lowpass_hz =
        static_cast<int>(optimum_bandwidth(total_bits, c->output_rate, c->mode == 1 ? 2.0f : 1.0f));
    if (c->lowpass_hz > 0) {
        // The cut-off as a fraction of half the output rate. 15400 Hz at 44100 gives about 0.698,
        // and the first k / 31 not below it is 22 / 31, so mp3enc_transform zeroes subbands 22 and
        // up.
        s->lowpass1 = s->lowpass2 = 2.0f * c->lowpass_hz / c->output_rate;
        for (int k = 0; k < 32; ++k) {
            if (k / 31.0f >= s->lowpass2) {
                s->cutoff_subband = k;
                break;
            }
        }
    }

    c->version = version;
    s->sample_rate_index = index;
    s->bit_rate_index = -1;
    for (int i = 0; i < 15; ++i) {
        if (kMp3BitRates[version][i] == c->bit_rate) {
            s->bit_rate_index = i;
        }
    }
    // A requested bit rate must equal a table entry: 128 passes, 130 is refused. Index 0 means
    // free format in the header and is refused too.
    if (s->bit_rate_index <= 0) {
        return false;
    }

    mp3enc_init_bitstream(s);
    const int row = mp3_band_row(c->output_rate, version, index);
    for (int i = 0; i < 23; ++i) {
        s->long_bands[i] = kMp3LongBands[row][i];
    }
    for (int i = 0; i < 14; ++i) {
        s->short_bands[i] = kMp3ShortBands[row][i];
    }
    // Bytes of the 4-byte header plus side information, so 36 is 4 + 32. write_side_info stores
    // both in one ring entry of this length.
    if (version == 1) {
        s->side_info_length = (s->output_channels == 1) ? 21 : 36;
    } else {
        s->side_info_length = (s->output_channels == 1) ? 13 : 21;
    }
    return true;
}

}  // namespace

Mp3EncoderConfig* mp3enc_create(int input_rate, int channels, int bit_rate_kbps) {
    return mp3enc_create_at_rate(input_rate, channels, bit_rate_kbps, 0);
}

Mp3EncoderConfig* mp3enc_create_at_rate(int input_rate, int channels, int bit_rate_kbps, int output_rate) {
    int version = 0;
    int index = 0;
    // A preset rate needs an explicit bit rate, since a zero would bring in the default
    // compression ratio. Version and index are only scratch here.
    if (output_rate != 0 && (!mp3_rate_info(output_rate, &version, &index) || bit_rate_kbps <= 0)) {
        return nullptr;
    }
    if (channels < 1 || channels > 2 || input_rate < kMinInputRate || input_rate > kMaxInputRate ||
        bit_rate_kbps < 0) {
        return nullptr;
    }
    Mp3EncoderConfig* config = new_config();
    if (config == nullptr) {
        return nullptr;
    }
    config->input_rate = input_rate;
    config->channels = channels;
    config->bit_rate = bit_rate_kbps;
    config->reservoir_off = (bit_rate_kbps >= 320) ? 1 : 0;
    config->output_rate = output_rate;  // 0: derived; a preset rate skips the compression-ratio rule
    if (!init_params(config)) {
        mp3enc_release(config);
        return nullptr;
    }
    return config;
}

int mp3enc_frame_samples(const Mp3EncoderConfig* config) {
    return config ? config->frame_samples : 0;
}

// Upper estimate of the output bytes for `count` input samples per channel; a negative count asks
// for the flush. At 128 kbit/s and 44100 Hz without resampling, 1152 samples allow 3 frames of 418
// bytes, plus the bytes still waiting and 1024 spare.
int mp3enc_output_bound(const Mp3EncoderConfig* config, int count) {
    if (config == nullptr) {
        return 0;
    }
    const Mp3EncoderState* s = config->state;
    // The division truncates, so the 1 covers the padding byte.
    const int max_frame_bytes = (config->version + 1) * 72000 * config->bit_rate / config->output_rate + 1;
    const int samples = (count < 0) ? s->samples_to_encode + 2 * config->frame_samples
                                    : static_cast<int>(count / s->resample_ratio) + 2;
    const int frames = samples / config->frame_samples + 2;
    return frames * max_frame_bytes + (s->byte_index + 1) + 1024;
}

void mp3enc_release(Mp3EncoderConfig* config) {
    if (config == nullptr) {
        return;
    }
    // The resampler is freed through the state, so it must go first.
    if (config->state != nullptr) {
        mp3enc_free_resampler(config->state);
        delete config->state;
    }
    delete config;
}
