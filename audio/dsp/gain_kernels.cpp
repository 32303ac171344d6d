#include "audio/dsp/gain_kernels.h"

#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace audio {

namespace {

#if defined(__x86_64__)
// Asked once, when the program starts.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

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
