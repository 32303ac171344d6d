#include "audio/dsp/biquad_kernels.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace audio {

namespace {

// Out of line, so that the compiler keeps the rare case a branch instead of selects on the recursion.
[[gnu::noinline, gnu::cold]] int32_t saturate(int64_t wide) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// One step of the careful form for one channel. The history is held at 64 bits (its values are 32-bit
// ones), which spares a widening per product.
struct Section {
    int64_t x1, x2, y1, y2;
    int32_t step(const BiquadQ28& c, int32_t x) {
        // b1 and a1 are the same number, so b1 x1 - a1 y1 is one product: a1 (x1 - y1).
        const int64_t sum = c.b0 * x + c.a1 * (x1 - y1) + c.b2 * x2 - c.a2 * y2;
        // Saturation is rare (a boost of full-scale sound); as a branch the processor predicts, it stays
        // off the recursion's chain of dependent steps, which a clamp's selects would lengthen.
        const int64_t wide = sum >> 28;
        int32_t y = static_cast<int32_t>(wide);
        if (__builtin_expect(wide != y, 0)) {
            y = saturate(wide);
        }
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

#if defined(__x86_64__)
// Asked once, when the program starts.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

bool fits_32_bits(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// The first frames (whose earlier inputs come from the history) of the feed-forward sums, one channel.
void feed_forward_channel(const BiquadQ28& c, const int32_t* x, int frames, int channels,
                          const BiquadHistory& h, int64_t* sums) {
    const auto b0 = static_cast<uint64_t>(c.b0);
    const auto a1 = static_cast<uint64_t>(c.a1);
    const auto b2 = static_cast<uint64_t>(c.b2);
    auto x1 = static_cast<uint64_t>(static_cast<int64_t>(h.x1));
    auto x2 = static_cast<uint64_t>(static_cast<int64_t>(h.x2));
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<uint64_t>(static_cast<int64_t>(x[static_cast<size_t>(i) * channels]));
        sums[static_cast<size_t>(i) * channels] = static_cast<int64_t>(b0 * v + a1 * x1 + b2 * x2);
        x2 = x1;
        x1 = v;
    }
}

// As feed_forward_channel, reading 16-bit samples.
void feed_forward_channel_16(const BiquadQ28& c, const uint8_t* pcm, int first, int frames, int channels,
                             int shift, const BiquadHistory& h, int64_t* sums) {
    const auto b0 = static_cast<uint64_t>(c.b0);
    const auto a1 = static_cast<uint64_t>(c.a1);
    const auto b2 = static_cast<uint64_t>(c.b2);
    auto x1 = static_cast<uint64_t>(static_cast<int64_t>(h.x1));
    auto x2 = static_cast<uint64_t>(static_cast<int64_t>(h.x2));
    for (int i = 0; i < frames; ++i) {
        const int at = i * channels + first;
        const auto v = static_cast<uint64_t>(static_cast<int64_t>(biquad_input_16(pcm, at, shift)));
        sums[at] = static_cast<int64_t>(b0 * v + a1 * x1 + b2 * x2);
        x2 = x1;
        x1 = v;
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i load_widened(const int32_t* p) {
    return _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Four samples a step from the third frame on, where each sample's two earlier inputs of its channel lie
// one and two frames back in the same buffer. Signed 32 x 32 bit products are exact, and 64-bit lane sums
// wrap as the plain form's do.
__attribute__((target("avx2"))) void feed_forward_avx2(const BiquadQ28& c, const int32_t* x, int frames,
                                                       int channels, const BiquadHistory* history,
                                                       int64_t* sums) {
    const int head = std::min(frames, 2);
    for (int ch = 0; ch < channels; ++ch) {
        feed_forward_channel(c, x + ch, head, channels, history[ch], sums + ch);
    }
    const __m256i b0 = _mm256_set1_epi64x(c.b0);
    const __m256i a1 = _mm256_set1_epi64x(c.a1);
    const __m256i b2 = _mm256_set1_epi64x(c.b2);
    const int count = frames * channels;
    int i = head * channels;
    for (; i + 4 <= count; i += 4) {
        const __m256i now = _mm256_mul_epi32(b0, load_widened(x + i));
        const __m256i one_back = _mm256_mul_epi32(a1, load_widened(x + i - channels));
        const __m256i two_back = _mm256_mul_epi32(b2, load_widened(x + i - 2 * channels));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                            _mm256_add_epi64(_mm256_add_epi64(now, one_back), two_back));
    }
    for (; i < count; ++i) {
        sums[i] = static_cast<int64_t>(
            static_cast<uint64_t>(c.b0) * static_cast<uint64_t>(int64_t{x[i]}) +
            static_cast<uint64_t>(c.a1) * static_cast<uint64_t>(int64_t{x[i - channels]}) +
            static_cast<uint64_t>(c.b2) * static_cast<uint64_t>(int64_t{x[i - 2 * channels]}));
    }
}
__attribute__((target("avx2"))) inline __m256i load_widened_16(const uint8_t* pcm, int i, int shift) {
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pcm + 2 * static_cast<size_t>(i)));
    return _mm256_sll_epi64(_mm256_cvtepi16_epi64(four), _mm_cvtsi32_si128(shift));
}

__attribute__((target("avx2"))) void feed_forward_16_avx2(const BiquadQ28& c, const uint8_t* pcm, int frames,
                                                          int channels, int shift,
                                                          const BiquadHistory* history, int64_t* sums) {
    const int head = std::min(frames, 2);
    for (int ch = 0; ch < channels; ++ch) {
        feed_forward_channel_16(c, pcm, ch, head, channels, shift, history[ch], sums);
    }
    const __m256i b0 = _mm256_set1_epi64x(c.b0);
    const __m256i a1 = _mm256_set1_epi64x(c.a1);
    const __m256i b2 = _mm256_set1_epi64x(c.b2);
    const int count = frames * channels;
    int i = head * channels;
    if (channels == 2 && i == 4) {
        // Stereo: four samples are two frames, so the step before is the inputs two frames back and
        // the one-frame-back inputs are its upper half beside this step's lower half.
        __m256i before = load_widened_16(pcm, 0, shift);
        for (; i + 4 <= count; i += 4) {
            const __m256i x = load_widened_16(pcm, i, shift);
            const __m256i one_back = _mm256_permute2x128_si256(before, x, 0x21);
            const __m256i sum =
                _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epi32(b0, x), _mm256_mul_epi32(a1, one_back)),
                                 _mm256_mul_epi32(b2, before));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i), sum);
            before = x;
        }
    }
    for (; i + 4 <= count; i += 4) {
        const __m256i now = _mm256_mul_epi32(b0, load_widened_16(pcm, i, shift));
        const __m256i one_back = _mm256_mul_epi32(a1, load_widened_16(pcm, i - channels, shift));
        const __m256i two_back = _mm256_mul_epi32(b2, load_widened_16(pcm, i - 2 * channels, shift));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                            _mm256_add_epi64(_mm256_add_epi64(now, one_back), two_back));
    }
    for (; i < count; ++i) {
        const auto x = [&](int at) {
            return static_cast<uint64_t>(static_cast<int64_t>(biquad_input_16(pcm, at, shift)));
        };
        sums[i] = static_cast<int64_t>(static_cast<uint64_t>(c.b0) * x(i) +
                                       static_cast<uint64_t>(c.a1) * x(i - channels) +
                                       static_cast<uint64_t>(c.b2) * x(i - 2 * channels));
    }
}
#endif

// Keeps the compiler from folding the two products into one sum before the subtraction: the part
// without the last output is ready early, so that only a1 y[n-1], one subtraction and the shift stand
// on the chain from one output to the next.
inline void keep_apart(uint64_t& v) {
    asm("" : "+r"(v));
}

// 2^31 added to an output in the 32-bit range leaves the upper half zero; out of range it does not.
constexpr int64_t kRangeBias = int64_t{1} << 31;

}  // namespace

void biquad_saturating(const BiquadQ28& c, int32_t* s, int frames, int channels, BiquadHistory* history) {
    Section sections[2];
    for (int ch = 0; ch < channels; ++ch) {
        const BiquadHistory& h = history[ch];
        sections[ch] = Section{h.x1, h.x2, h.y1, h.y2};
    }
    if (channels == 2) {
        // Both channels in one pass: their recursions are independent, so the processor overlaps them.
        for (int i = 0; i < frames; ++i, s += 2) {
            s[0] = sections[0].step(c, s[0]);
            s[1] = sections[1].step(c, s[1]);
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            s[i] = sections[0].step(c, s[i]);
        }
    }
    for (int ch = 0; ch < channels; ++ch) {
        const Section& k = sections[ch];
        history[ch] = BiquadHistory{static_cast<int32_t>(k.y1), static_cast<int32_t>(k.y2),
                                    static_cast<int32_t>(k.x1), static_cast<int32_t>(k.x2)};
    }
}

void biquad_feed_forward_plain(const BiquadQ28& c, const int32_t* x, int frames, int channels,
                               const BiquadHistory* history, int64_t* sums) {
    for (int ch = 0; ch < channels; ++ch) {
        feed_forward_channel(c, x + ch, frames, channels, history[ch], sums + ch);
    }
}

void biquad_feed_forward(const BiquadQ28& c, const int32_t* x, int frames, int channels,
                         const BiquadHistory* history, int64_t* sums) {
#if defined(__x86_64__)
    if (kHasAvx2 && fits_32_bits(c.b0) && fits_32_bits(c.a1) && fits_32_bits(c.b2)) {
        feed_forward_avx2(c, x, frames, channels, history, sums);
        return;
    }
#endif
    biquad_feed_forward_plain(c, x, frames, channels, history, sums);
}

int32_t biquad_input_16(const uint8_t* pcm, int i, int shift) {
    const auto s = static_cast<int16_t>(static_cast<uint16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8)));
    return static_cast<int32_t>(s) * (1 << shift);
}

void biquad_feed_forward_16_plain(const BiquadQ28& c, const uint8_t* pcm, int frames, int channels, int shift,
                                  const BiquadHistory* history, int64_t* sums) {
    for (int ch = 0; ch < channels; ++ch) {
        feed_forward_channel_16(c, pcm, ch, frames, channels, shift, history[ch], sums);
    }
}

void biquad_feed_forward_16(const BiquadQ28& c, const uint8_t* pcm, int frames, int channels, int shift,
                            const BiquadHistory* history, int64_t* sums) {
#if defined(__x86_64__)
    if (kHasAvx2 && fits_32_bits(c.b0) && fits_32_bits(c.a1) && fits_32_bits(c.b2)) {
        feed_forward_16_avx2(c, pcm, frames, channels, shift, history, sums);
        return;
    }
#endif
    biquad_feed_forward_16_plain(c, pcm, frames, channels, shift, history, sums);
}

// Unsigned arithmetic wraps where an out-of-range output feeds on; such a run is thrown away anyway.
bool biquad_feedback(const BiquadQ28& c, const int64_t* sums, int frames, int channels,
                     BiquadHistory* history, int32_t* y) {
    const auto a1 = static_cast<uint64_t>(c.a1);
    const auto a2 = static_cast<uint64_t>(c.a2);
    uint64_t outside = 0;
    if (channels == 2) {
        auto l1 = static_cast<uint64_t>(int64_t{history[0].y1});
        auto l2 = static_cast<uint64_t>(int64_t{history[0].y2});
        auto r1 = static_cast<uint64_t>(int64_t{history[1].y1});
        auto r2 = static_cast<uint64_t>(int64_t{history[1].y2});
        for (int i = 0; i < frames; ++i) {
            uint64_t left_part = static_cast<uint64_t>(sums[2 * i]) - a2 * l2;
            uint64_t right_part = static_cast<uint64_t>(sums[2 * i + 1]) - a2 * r2;
            keep_apart(left_part);
            keep_apart(right_part);
            const int64_t left = static_cast<int64_t>(left_part - a1 * l1) >> 28;
            const int64_t right = static_cast<int64_t>(right_part - a1 * r1) >> 28;
            outside |= static_cast<uint64_t>(left + kRangeBias) | static_cast<uint64_t>(right + kRangeBias);
            y[2 * i] = static_cast<int32_t>(left);
            y[2 * i + 1] = static_cast<int32_t>(right);
            l2 = l1;
            l1 = static_cast<uint64_t>(left);
            r2 = r1;
            r1 = static_cast<uint64_t>(right);
        }
        history[0].y1 = static_cast<int32_t>(l1);
        history[0].y2 = static_cast<int32_t>(l2);
        history[1].y1 = static_cast<int32_t>(r1);
        history[1].y2 = static_cast<int32_t>(r2);
    } else {
        auto y1 = static_cast<uint64_t>(int64_t{history[0].y1});
        auto y2 = static_cast<uint64_t>(int64_t{history[0].y2});
        for (int i = 0; i < frames; ++i) {
            uint64_t part = static_cast<uint64_t>(sums[i]) - a2 * y2;
            keep_apart(part);
            const int64_t out = static_cast<int64_t>(part - a1 * y1) >> 28;
            outside |= static_cast<uint64_t>(out + kRangeBias);
            y[i] = static_cast<int32_t>(out);
            y2 = y1;
            y1 = static_cast<uint64_t>(out);
        }
        history[0].y1 = static_cast<int32_t>(y1);
        history[0].y2 = static_cast<int32_t>(y2);
    }
    return (outside >> 32) == 0;
}

}  // namespace audio
