/*
 * Decodes one MP3 frame per call with libmad and turns its fixed-point samples into little-endian
 * integers. mp3_decode points the stream at the caller's bytes, decodes, synthesises, checks the
 * room and passes the channels to mp3_convert_frame, which picks the AVX2 or the plain path. Both
 * paths keep the same rule: a sample's rounding remainder is added to the next sample of its
 * channel. History between frames lives in the decode state, while the remainders start from zero
 * in each conversion call.
 */
#include "audio/codecs/mp3/mp3_decode.h"

#include <mad.h>

#include <bit>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace audio {

// All three objects carry history from frame to frame: the stream the bit reservoir, the frame the
// overlap between blocks, the synthesis its filter bank. Sharing a state between streams would mix
// their sound.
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
    // Finishing releases what libmad allocated behind these objects, so it has to come before the
    // delete that frees the objects themselves.
    mad_synth_finish(&state->synth);
    mad_frame_finish(&state->frame);
    mad_stream_finish(&state->stream);
    delete state;
}

namespace {

// With 28 fraction bits 1.0 is 0x10000000, one step above this limit, while -1.0 itself is
// allowed. At 16 bits the two limits become 32767 and -32768.
constexpr int64_t kFixedMax = 0x0FFFFFFF;  // just below 1.0 with 28 fraction bits
constexpr int64_t kFixedMin = -0x10000000;

// Expects a value already scaled and clipped to the width; it only lays out bytes. 8-bit output is
// unsigned with silence at 128, and a width not listed writes nothing.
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
            // 32-bit output has 24 significant bits and a zero low byte. The cast makes the shift
            // work on unsigned bits: -1 becomes 0xFFFFFF00.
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
    // Called only with a value outside the range, so one comparison is enough to tell which limit
    // was passed.
    return v > kFixedMax ? kFixedMax : kFixedMin;
}

template <int Shift>
inline int32_t next_sample(int32_t sample, int32_t* carry) {
    constexpr int32_t kLowBits = (int32_t(1) << Shift) - 1;
    // Summed in 64 bits, because a sample near the top of the 32-bit range plus the carry could
    // overflow before it is clipped.
    int64_t v = int64_t(sample) + *carry;
    // One unsigned comparison tests both limits: a value below kFixedMin gives a negative
    // difference, which wraps to a huge number.
    if (__builtin_expect(static_cast<uint64_t>(v - kFixedMin) > static_cast<uint64_t>(kFixedMax - kFixedMin),
                         0)) {
        v = clip(v);
    }
    // For 16 bits (shift 13), a sample of 10000 gives 1 and carries 1808; a following 7000 becomes
    // 8808, gives 1 and carries 616. The carry is never negative, even for negative samples.
    const auto clipped = static_cast<int32_t>(v);
    *carry = clipped & kLowBits;
    return clipped >> Shift;  // arithmetic: towards minus infinity
}

template <int Bits>
void convert_frame(const int32_t* left, const int32_t* right, int count, uint8_t* output) {
    // A sign bit and 28 fraction bits make 29, so 16-bit output drops 13 bits. 24- and 32-bit
    // output both drop 5.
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

#if defined(__x86_64__)
// 16-bit output eight samples of each channel at a time. Without clipping, each sample's carry is the
// carry into the group plus the low bits of the samples before it in the group, kept to the low bits: a
// prefix sum across the lanes. A group holding a sample that could clip (within one carry of the limits)
// goes the plain way, so the bytes are those of the plain form.
const bool kHasAvx2 = [] {
    // This runs during static initialisation, so the processor data is set up before it is asked.
    // Until then the flag reads false and conversion takes the plain path, with the same bytes.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

constexpr int kShift16 = 13;
constexpr int32_t kLowBits16 = (int32_t(1) << kShift16) - 1;

struct Group16 {
    __m256i low_mask, below, above, upper_half, last;
};

__attribute__((target("avx2"))) inline Group16 group16_constants() {
    // The upper bound leaves room for the largest carry, 8191: a sample equal to it reaches
    // exactly kFixedMax. The lower bound needs no margin, as a carry only adds.
    return Group16{_mm256_set1_epi32(kLowBits16), _mm256_set1_epi32(static_cast<int32_t>(kFixedMin)),
                   _mm256_set1_epi32(static_cast<int32_t>(kFixedMax) - kLowBits16),
                   _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1), _mm256_set1_epi32(7)};
}

// All lanes set where a sample could clip.
__attribute__((target("avx2"))) inline __m256i unsafe16(const Group16& k, __m256i s) {
    return _mm256_or_si256(_mm256_cmpgt_epi32(k.below, s), _mm256_cmpgt_epi32(s, k.above));
}

// The group's 16-bit values (in 32-bit lanes); `carry` (the same in every lane) moves past the group.
__attribute__((target("avx2"))) inline __m256i convert_group16(const Group16& k, __m256i s, __m256i& carry) {
    const __m256i low = _mm256_and_si256(s, k.low_mask);
    // The byte shifts stay inside each 128-bit half, so lanes a, b, c, d become a, a+b, a+b+c,
    // a+b+c+d separately in both. The lower half's total is then added to the upper lanes.
    __m256i inclusive = _mm256_add_epi32(low, _mm256_slli_si256(low, 4));  // within each half
    inclusive = _mm256_add_epi32(inclusive, _mm256_slli_si256(inclusive, 8));
    const __m256i first_half_total = _mm256_permutevar8x32_epi32(inclusive, _mm256_set1_epi32(3));
    inclusive = _mm256_add_epi32(inclusive, _mm256_and_si256(first_half_total, k.upper_half));
    // Subtracting a lane's own low bits leaves the sum of those before it. Masking once at the end
    // equals masking at every step: low bits 5000 and 5000 with no carry in give the third lane
    // 10000 & 8191 = 1808, as one-by-one conversion does.
    const __m256i carries =
        _mm256_and_si256(_mm256_add_epi32(carry, _mm256_sub_epi32(inclusive, low)), k.low_mask);
    carry =
        _mm256_and_si256(_mm256_add_epi32(carry, _mm256_permutevar8x32_epi32(inclusive, k.last)), k.low_mask);
    return _mm256_srai_epi32(_mm256_add_epi32(s, carries), kShift16);
}

__attribute__((target("avx2"))) void convert_frame16_avx2(const int32_t* left, const int32_t* right,
                                                          int count, uint8_t* output) {
    const Group16 k = group16_constants();
    int32_t carry_left = 0;
    int32_t carry_right = 0;
    __m256i carry_l = _mm256_setzero_si256();
    __m256i carry_r = _mm256_setzero_si256();
    int i = 0;
    if (right == nullptr) {
        for (; i + 8 <= count; i += 8) {
            const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + i));
            if (!_mm256_testz_si256(unsafe16(k, l), unsafe16(k, l))) {
                // Lane 0 stands for the whole vector, since all lanes hold the same carry. It must
                // be spread back afterwards, or the next group would start from an old remainder.
                carry_left = _mm256_cvtsi256_si32(carry_l);
                for (int j = i; j < i + 8; ++j) {
                    store_sample(next_sample<kShift16>(left[j], &carry_left), 16, output + 2 * j);
                }
                carry_l = _mm256_set1_epi32(carry_left);
                continue;
            }
            const __m256i v = convert_group16(k, l, carry_l);
            // Packing saturates, but it changes nothing here: the values of an unflagged group
            // already fit 16 bits.
            const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(output + 2 * i), packed);
        }
        // The last count % 8 samples go one at a time and continue the vector carry, which keeps
        // reads inside the channel. 1152 samples leave none.
        carry_left = _mm256_cvtsi256_si32(carry_l);
        for (; i < count; ++i) {
            store_sample(next_sample<kShift16>(left[i], &carry_left), 16, output + 2 * i);
        }
        return;
    }
    for (; i + 8 <= count; i += 8) {
        const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + i));
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + i));
        // A sample near the limits in either channel sends both the plain way, because the group's
        // output is interleaved.
        const __m256i unsafe = _mm256_or_si256(unsafe16(k, l), unsafe16(k, r));
        if (!_mm256_testz_si256(unsafe, unsafe)) {
            carry_left = _mm256_cvtsi256_si32(carry_l);
            carry_right = _mm256_cvtsi256_si32(carry_r);
            for (int j = i; j < i + 8; ++j) {
                store_sample(next_sample<kShift16>(left[j], &carry_left), 16, output + 4 * j);
                store_sample(next_sample<kShift16>(right[j], &carry_right), 16, output + 4 * j + 2);
            }
            carry_l = _mm256_set1_epi32(carry_left);
            carry_r = _mm256_set1_epi32(carry_right);
            continue;
        }
        const __m256i lv = convert_group16(k, l, carry_l);
        const __m256i rv = convert_group16(k, r, carry_r);
        // Interleaving 32-bit lanes and packing within each half puts the frames in order.
        const __m256i frames =
            _mm256_packs_epi32(_mm256_unpacklo_epi32(lv, rv), _mm256_unpackhi_epi32(lv, rv));
        // One store writes eight frames of four bytes: frames i to i + 3 from the lower half, the
        // next four from the upper.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + 4 * i), frames);
    }
    carry_left = _mm256_cvtsi256_si32(carry_l);
    carry_right = _mm256_cvtsi256_si32(carry_r);
    for (; i < count; ++i) {
        store_sample(next_sample<kShift16>(left[i], &carry_left), 16, output + 4 * i);
        store_sample(next_sample<kShift16>(right[i], &carry_right), 16, output + 4 * i + 2);
    }
}
#endif

}  // namespace

// Handles a single channel; for stereo, a caller runs it per channel with a stride of one whole
// frame and the right channel's output starting one sample in.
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
        // Clearing low bits in two's complement rounds negative values down too: at 16 bits -1
        // becomes -8192 and leaves an error of 8191.
        const int64_t q = v & ~int64_t(low_bits);  // towards minus infinity
        error = v - q;                             // the rounding remainder only, never what clipping cut
        store_sample(static_cast<int32_t>(q >> shift), bits, output);
    }
}

void mp3_convert_frame_plain(const int32_t* left, const int32_t* right, int count, int bits,
                             uint8_t* output) {
    // Turns the run-time width into a template constant, so that shift and sample size are fixed
    // inside the loops.
    switch (bits) {
        case 8:
            convert_frame<8>(left, right, count, output);
            break;
        case 16:
            convert_frame<16>(left, right, count, output);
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

void mp3_convert_frame(const int32_t* left, const int32_t* right, int count, int bits, uint8_t* output) {
#if defined(__x86_64__)
    if (bits == 16 && kHasAvx2) {
        convert_frame16_avx2(left, right, count, output);
        return;
    }
#endif
    mp3_convert_frame_plain(left, right, count, bits, output);
}

int mp3_decode(MP3DecodeState* state, const uint8_t* coded, int coded_bytes, uint8_t* output, int capacity,
               int bits, bool half_rate, int* written) {
    if (state == nullptr || coded_bytes <= 0) {
        return kMP3NeedsInput;
    }
    // libmad keeps pointers into these bytes instead of copying them all, so they must stay valid
    // through the decode. Each call sets them anew.
    mad_stream_buffer(&state->stream, coded, static_cast<unsigned long>(coded_bytes));
    if (mad_frame_decode(&state->frame, &state->stream) == -1) {
        if (state->stream.error == MAD_ERROR_BUFLEN) {
            return kMP3NeedsInput;
        }
        return MAD_RECOVERABLE(state->stream.error) ? kMP3Recoverable : kMP3Unrecoverable;
    }
    // Set between decoding and synthesis: mad_frame_decode overwrites the frame's options with the
    // stream's, and mad_synth_frame reads them.
    if (half_rate) {
        state->frame.options |= MAD_OPTION_HALFSAMPLERATE;
    } else {
        state->frame.options &= ~MAD_OPTION_HALFSAMPLERATE;
    }
    mad_synth_frame(&state->synth, &state->frame);
    const mad_pcm& pcm = state->synth.pcm;
    const int channels = pcm.channels;
    // Uses the length libmad actually produced, which half_rate halves: 576 stereo samples at 16
    // bits need 2304 bytes.
    const int64_t needed = int64_t(pcm.length) * channels * bits / 8;
    // Nothing is written to the output in this case, but the state has already moved past the
    // frame; decoding it again would run it through the synthesis history twice.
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
