#include "audio/codecs/msadpcm/ms_adpcm.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace audio::msadpcm {

const int16_t kCoefficients[kPredictorCount][2] = {
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232},
};

namespace {

// Step adaptation factors in Q8, indexed by the 4-bit code.
constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kMinStep = 16;
// Caps the step so that a crafted block of large codes cannot overflow it; valid streams stay far below.
constexpr int kMaxStep = INT_MAX / 768;
// Header bytes per channel: predictor index (1), step (2), two samples (2 + 2).
constexpr int kHeaderBytesPerChannel = 7;

int16_t get16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

void put16(uint8_t* p, int v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

int clamp16(int v) {
    return std::clamp(v, -32768, 32767);
}

// Prediction state of one channel while coding a block.
struct Channel {
    int c1 = 0;
    int c2 = 0;
    int step = kMinStep;
    int sample1 = 0;  // newest
    int sample2 = 0;  // the one before

    int predict() const { return (sample1 * c1 + sample2 * c2) >> 8; }

    // Applies one code (0-15) and returns the new sample.
    int apply(int code, int predicted) {
        const int signed_code = code >= 8 ? code - 16 : code;
        const int value = clamp16(predicted + step * signed_code);
        step = std::min((kAdaptation[code] * step) >> 8, kMaxStep);
        if (step < kMinStep) {
            step = kMinStep;
        }
        sample2 = sample1;
        sample1 = value;
        return value;
    }

    int decode(int code) { return apply(code, predict()); }

    // Codes sample x; returns the code and adds the sample's error to the block's worst case.
    int encode(int x, int& worst_error) {
        const int predicted = predict();
        const int e = std::clamp((x - predicted) / step, -8, 7);
        const int code = e & 15;
        const int value = apply(code, predicted);
        worst_error = std::max(worst_error, std::abs(value - x));
        return code;
    }
};

// Codes one block with one predictor for every channel; returns the worst single-sample error.
int encode_with(const uint8_t* pcm, int channels, int block_align, int predictor, uint8_t* out) {
    const int frames = samples_per_block(block_align, channels);
    std::array<Channel, 2> state;
    for (int ch = 0; ch < channels; ++ch) {
        Channel& c = state[ch];
        c.c1 = kCoefficients[predictor][0];
        c.c2 = kCoefficients[predictor][1];
        c.sample2 = get16(pcm + 2 * ch);
        c.sample1 = get16(pcm + 2 * (channels + ch));
        out[ch] = static_cast<uint8_t>(predictor);
        put16(out + channels + 2 * ch, c.step);
        put16(out + 3 * channels + 2 * ch, c.sample1);
        put16(out + 5 * channels + 2 * ch, c.sample2);
    }
    int worst = 0;
    uint8_t* codes = out + kHeaderBytesPerChannel * channels;
    const int total = (frames - 2) * channels;  // codes after the two header frames
    const uint8_t* samples = pcm + 4 * channels;
    for (int i = 0; i < total; ++i) {
        const int code = state[i % channels].encode(get16(samples + 2 * i), worst);
        if (i % 2 == 0) {
            codes[i / 2] = static_cast<uint8_t>(code << 4);
        } else {
            codes[i / 2] |= static_cast<uint8_t>(code);
        }
    }
    return worst;
}

}  // namespace

BlockGeometry encoder_geometry(int sample_rate, int channels) {
    int per_channel = 2048;
    if (sample_rate < 22050) {
        per_channel = 256;
    } else if (sample_rate < 44100) {
        per_channel = 512;
    } else if (sample_rate < 96000) {
        per_channel = 1024;
    }
    BlockGeometry g;
    g.block_align = per_channel * channels;
    g.samples_per_block = samples_per_block(g.block_align, channels);
    return g;
}

int samples_per_block(int block_align, int channels) {
    if (channels < 1 || channels > 2 || block_align <= kHeaderBytesPerChannel * channels) {
        return 0;
    }
    // Two nibbles per code byte, one code per sample of each channel.
    return (block_align - kHeaderBytesPerChannel * channels) * 8 / (channels * 4) + 2;
}

void encode_block(const uint8_t* pcm, int channels, int block_align, uint8_t* out) {
    // Two scratch blocks take turns: the current best and the candidate being coded.
    static_assert(kMaxBlockAlign <= 8192);
    std::array<std::array<uint8_t, kMaxBlockAlign>, 2> scratch;
    int best = -1;
    int best_error = 100000;  // above any possible error, so predictor 0 always qualifies
    for (int p = 0; p < kPredictorCount; ++p) {
        const int candidate = best == 0 ? 1 : 0;
        const int error = encode_with(pcm, channels, block_align, p, scratch[candidate].data());
        if (error < best_error) {
            best_error = error;
            best = candidate;
        }
    }
    std::memcpy(out, scratch[best].data(), static_cast<size_t>(block_align));
}

bool decode_block(const uint8_t* block, int channels, int block_align, uint8_t* out) {
    const int frames = samples_per_block(block_align, channels);
    if (frames == 0) {
        return false;
    }
    std::array<Channel, 2> state;
    for (int ch = 0; ch < channels; ++ch) {
        if (block[ch] >= kPredictorCount) {
            std::memset(out, 0, static_cast<size_t>(frames) * channels * 2);
            return false;
        }
    }
    for (int ch = 0; ch < channels; ++ch) {
        Channel& c = state[ch];
        c.c1 = kCoefficients[block[ch]][0];
        c.c2 = kCoefficients[block[ch]][1];
        c.step = get16(block + channels + 2 * ch);
        c.sample1 = get16(block + 3 * channels + 2 * ch);
        c.sample2 = get16(block + 5 * channels + 2 * ch);
        put16(out + 2 * ch, c.sample2);
        put16(out + 2 * (channels + ch), c.sample1);
    }
    const uint8_t* codes = block + kHeaderBytesPerChannel * channels;
    const int total = (frames - 2) * channels;
    uint8_t* samples = out + 4 * channels;
    for (int i = 0; i < total; ++i) {
        const int code = i % 2 == 0 ? codes[i / 2] >> 4 : codes[i / 2] & 15;
        put16(samples + 2 * i, state[i % channels].decode(code));
    }
    return true;
}

}  // namespace audio::msadpcm
