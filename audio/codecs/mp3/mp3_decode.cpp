#include "audio/codecs/mp3/mp3_decode.h"

#include <mad.h>

#include <bit>
#include <cstring>
#include <new>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

constexpr int64_t kFixedMax = 0x0FFFFFFF;  // just below 1.0 with 28 fraction bits
constexpr int64_t kFixedMin = -0x10000000;

inline void store_sample(int32_t value, int bits, uint8_t* output) {
    switch (bits) {
        case 8:
            output[0] = static_cast<uint8_t>(value + 128);
            break;
        case 16:
            if constexpr (std::endian::native == std::endian::little) {
                const auto narrow = static_cast<int16_t>(value);
                std::memcpy(output, &narrow, sizeof(narrow));
            } else {
                output[0] = static_cast<uint8_t>(value);
                output[1] = static_cast<uint8_t>(value >> 8);
            }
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

// One sample of a channel: the remainder carried from the sample before is added, the sum clipped to the
// output range, and only what rounding towards minus infinity drops is carried on. A clipped amount must
// not be carried: it would swing the samples after a clipped peak to the other side.
// Out of line, so that clipping (rare) stays a predicted branch: selects would sit on the chain of
// carries from sample to sample.
[[gnu::noinline, gnu::cold]] int64_t clip(int64_t v) {
    return v > kFixedMax ? kFixedMax : kFixedMin;
}

template <int Shift>
inline int32_t next_sample(int32_t sample, int32_t* carry) {
    constexpr int32_t kLowBits = (int32_t(1) << Shift) - 1;
    int64_t v = int64_t(sample) + *carry;
    if (__builtin_expect(static_cast<uint64_t>(v - kFixedMin) > static_cast<uint64_t>(kFixedMax - kFixedMin),
                         0)) {
        v = clip(v);
    }
    const auto clipped = static_cast<int32_t>(v);
    *carry = clipped & kLowBits;
    return clipped >> Shift;  // arithmetic: towards minus infinity
}

template <int Bits>
void convert_frame(const int32_t* left, const int32_t* right, int count, uint8_t* output) {
    constexpr int kShift = 29 - (Bits < 24 ? Bits : 24);
    constexpr int kBytes = Bits / 8;
    int32_t carry_left = 0;
    int32_t carry_right = 0;
    if (right == nullptr) {
        for (int i = 0; i < count; ++i, output += kBytes) {
            store_sample(next_sample<kShift>(left[i], &carry_left), Bits, output);
        }
        return;
    }
    for (int i = 0; i < count; ++i, output += 2 * kBytes) {
        store_sample(next_sample<kShift>(left[i], &carry_left), Bits, output);
        store_sample(next_sample<kShift>(right[i], &carry_right), Bits, output + kBytes);
    }
}

#if defined(__x86_64__) && defined(__SSE2__)
// 16-bit output four samples at a time. Without clipping, each sample's carry is the carry into the group
// plus the low bits of the samples before it in the group, kept to the low bits: a prefix sum across the
// lanes. A group holding a sample that could clip (within one carry of the limits) goes the plain way, so
// the bytes are those of the plain form.
struct Carries {
    int32_t left = 0;
    int32_t right = 0;
};

constexpr int kShift16 = 13;
constexpr int32_t kLowBits16 = (int32_t(1) << kShift16) - 1;

inline bool group_is_safe(__m128i s) {
    const __m128i below = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int32_t>(kFixedMin)), s);
    const __m128i above = _mm_cmpgt_epi32(s, _mm_set1_epi32(static_cast<int32_t>(kFixedMax) - kLowBits16));
    return _mm_movemask_epi8(_mm_or_si128(below, above)) == 0;
}

// The group's 16-bit values (in 32-bit lanes); moves the carry past the group.
inline __m128i convert_group(__m128i s, int32_t* carry) {
    const __m128i low_mask = _mm_set1_epi32(kLowBits16);
    const __m128i low = _mm_and_si128(s, low_mask);
    __m128i inclusive = _mm_add_epi32(low, _mm_slli_si128(low, 4));
    inclusive = _mm_add_epi32(inclusive, _mm_slli_si128(inclusive, 8));
    const __m128i before = _mm_slli_si128(inclusive, 4);
    const __m128i carries = _mm_and_si128(_mm_add_epi32(_mm_set1_epi32(*carry), before), low_mask);
    *carry = (*carry + _mm_cvtsi128_si32(_mm_shuffle_epi32(inclusive, 0xFF))) & kLowBits16;
    return _mm_srai_epi32(_mm_add_epi32(s, carries), kShift16);
}

void convert_frame16_sse2(const int32_t* left, const int32_t* right, int count, uint8_t* output) {
    Carries carry;
    int i = 0;
    if (right == nullptr) {
        for (; i + 4 <= count; i += 4) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
            if (!group_is_safe(l)) {
                for (int k = i; k < i + 4; ++k) {
                    store_sample(next_sample<kShift16>(left[k], &carry.left), 16, output + 2 * k);
                }
                continue;
            }
            const __m128i values = convert_group(l, &carry.left);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(output + 2 * i), _mm_packs_epi32(values, values));
        }
        for (; i < count; ++i) {
            store_sample(next_sample<kShift16>(left[i], &carry.left), 16, output + 2 * i);
        }
        return;
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(left + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(right + i));
        if (!group_is_safe(l) || !group_is_safe(r)) {
            for (int k = i; k < i + 4; ++k) {
                store_sample(next_sample<kShift16>(left[k], &carry.left), 16, output + 4 * k);
                store_sample(next_sample<kShift16>(right[k], &carry.right), 16, output + 4 * k + 2);
            }
            continue;
        }
        const __m128i lv = convert_group(l, &carry.left);
        const __m128i rv = convert_group(r, &carry.right);
        const __m128i frames = _mm_unpacklo_epi16(_mm_packs_epi32(lv, lv), _mm_packs_epi32(rv, rv));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 4 * i), frames);
    }
    for (; i < count; ++i) {
        store_sample(next_sample<kShift16>(left[i], &carry.left), 16, output + 4 * i);
        store_sample(next_sample<kShift16>(right[i], &carry.right), 16, output + 4 * i + 2);
    }
}
#endif

}  // namespace

void mp3_convert_samples(const int32_t* samples, int count, int bits, uint8_t* output, int stride) {
    const int significant = bits < 24 ? bits : 24;
    const int shift = 29 - significant;
    const int32_t low_bits = (int32_t(1) << shift) - 1;
    int64_t error = 0;
    for (int i = 0; i < count; ++i, output += stride) {
        int64_t v = int64_t(samples[i]) + error;
        if (v > kFixedMax) {
            v = kFixedMax;
        } else if (v < kFixedMin) {
            v = kFixedMin;
        }
        const int64_t q = v & ~int64_t(low_bits);  // towards minus infinity
        error = v - q;                             // the rounding remainder only, never what clipping cut
        store_sample(static_cast<int32_t>(q >> shift), bits, output);
    }
}

void mp3_convert_frame(const int32_t* left, const int32_t* right, int count, int bits, uint8_t* output) {
    switch (bits) {
        case 8:
            convert_frame<8>(left, right, count, output);
            break;
        case 16:
#if defined(__x86_64__) && defined(__SSE2__)
            convert_frame16_sse2(left, right, count, output);
#else
            convert_frame<16>(left, right, count, output);
#endif
            break;
        case 24:
            convert_frame<24>(left, right, count, output);
            break;
        case 32:
            convert_frame<32>(left, right, count, output);
            break;
        default:
            break;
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
    const int64_t needed = int64_t(pcm.length) * channels * bits / 8;
    if (capacity < needed) {
        return kMP3OutputTooSmall;
    }
    mp3_convert_frame(pcm.samples[0], channels == 2 ? pcm.samples[1] : nullptr, pcm.length, bits, output);
    if (written != nullptr) {
        *written = static_cast<int>(needed);
    }
    return kMP3Decoded;
}

}  // namespace audio
