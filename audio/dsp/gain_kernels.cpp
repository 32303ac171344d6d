#include "audio/dsp/gain_kernels.h"

#include <algorithm>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace audio {

namespace {

// a / d truncated toward zero, for one divisor used many times (d > 0): a double reciprocal gives the
// quotient to within one, and one exact step corrects it. The same result as a / d, without a
// hardware division per sample.
struct Divider {
    int64_t d = 1;
    double inverse = 1.0;
    explicit Divider(int64_t divisor) : d(divisor), inverse(1.0 / static_cast<double>(divisor)) {}
    int64_t operator()(int64_t a) const {
        const int64_t u = a < 0 ? -a : a;
        int64_t q = static_cast<int64_t>(static_cast<double>(u) * inverse);
        if (q * d > u) {
            --q;
        } else if ((q + 1) * d <= u) {
            ++q;
        }
        return a < 0 ? -q : q;
    }
};

#if defined(__x86_64__)
// Asked once, when the program starts.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
}();

// GCC 12 takes the undefined start values inside its own AVX-512 conversions for uninitialised ones.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The Divider's steps on eight lanes: the same conversions, product and truncation, so the same quotients.
__attribute__((target("avx512f,avx512dq"))) void apply_ramp_avx512(int* s, int count, int64_t from,
                                                                   int64_t to) {
    const auto n = static_cast<int64_t>(count);
    const Divider divide(std::max<int64_t>(n, 1) * 16384);
    const __m512i d = _mm512_set1_epi64(divide.d);
    const __m512d inverse = _mm512_set1_pd(divide.inverse);
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i step = _mm512_set1_epi64(8 * (to - from));
    // (n - c) from + c to for c = 0..7, stepped along eight at a time.
    __m512i weight = _mm512_add_epi64(
        _mm512_set1_epi64(n * from),
        _mm512_mullo_epi64(_mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi64(to - from)));
    int c = 0;
    for (; c + 8 <= count; c += 8, weight = _mm512_add_epi64(weight, step)) {
        const __m512i x = _mm512_cvtepi32_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + c)));
        const __m512i a = _mm512_mullo_epi64(x, weight);
        const __m512i u = _mm512_abs_epi64(a);
        __m512i q = _mm512_cvttpd_epi64(_mm512_mul_pd(_mm512_cvtepi64_pd(u), inverse));
        const __m512i qd = _mm512_mullo_epi64(q, d);
        const __mmask8 over = _mm512_cmpgt_epi64_mask(qd, u);
        const __mmask8 under =
            static_cast<__mmask8>(_mm512_cmple_epi64_mask(_mm512_add_epi64(qd, d), u) & ~over);
        q = _mm512_mask_sub_epi64(q, over, q, one);
        q = _mm512_mask_add_epi64(q, under, q, one);
        q = _mm512_mask_sub_epi64(q, _mm512_cmplt_epi64_mask(a, _mm512_setzero_si512()),
                                  _mm512_setzero_si512(), q);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + c), _mm512_cvtepi64_epi32(q));
    }
    int64_t w = n * from + c * (to - from);
    for (; c < count; ++c, w += to - from) {
        s[c] = static_cast<int>(divide(s[c] * w));
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Four products of the even (or odd, shifted down) 32-bit lanes, divided by 2^14 toward zero: a negative
// product gets 2^14 - 1 added before the shift. The low 32 bits of each quotient are the same for a
// logical shift as for an arithmetic one.
__attribute__((target("avx2"))) inline __m256i quotients(__m256i x, __m256i gain) {
    const __m256i product = _mm256_mul_epi32(x, gain);
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), product);
    const __m256i rounded = _mm256_add_epi64(product, _mm256_and_si256(negative, _mm256_set1_epi64x(16383)));
    return _mm256_srli_epi64(rounded, 14);
}

__attribute__((target("avx2"))) void apply_gain_avx2(int* s, int count, int64_t gain) {
    const __m256i g = _mm256_set1_epi64x(gain);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i even = quotients(x, g);
        const __m256i odd = quotients(_mm256_srli_epi64(x, 32), g);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(s + i),
                            _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA));
    }
    apply_gain_plain(s + i, count - i, gain);
}
#endif

}  // namespace

void apply_gain_plain(int* s, int count, int64_t gain) {
    for (int i = 0; i < count; ++i) {
        s[i] = static_cast<int>(s[i] * gain / 16384);
    }
}

void apply_ramp_plain(int* s, int count, int64_t from, int64_t to) {
    const auto n = static_cast<int64_t>(count);
    const Divider divide(std::max<int64_t>(n, 1) * 16384);
    int64_t weight = n * from;  // (n - c) from + c to, stepped along
    for (int c = 0; c < count; ++c, weight += to - from) {
        s[c] = static_cast<int>(divide(s[c] * weight));
    }
}

void apply_ramp(int* s, int count, int64_t from, int64_t to) {
#if defined(__x86_64__)
    if (kHasAvx512) {
        apply_ramp_avx512(s, count, from, to);
        return;
    }
#endif
    apply_ramp_plain(s, count, from, to);
}

void apply_gain(int* s, int count, int64_t gain) {
#if defined(__x86_64__)
    if (kHasAvx2 && gain >= std::numeric_limits<int32_t>::min() &&
        gain <= std::numeric_limits<int32_t>::max()) {
        apply_gain_avx2(s, count, gain);
        return;
    }
#endif
    apply_gain_plain(s, count, gain);
}

}  // namespace audio
