#include "audio/dsp/sample_search.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define TLX_SAMPLE_SEARCH_SSE2 1
#else
#define TLX_SAMPLE_SEARCH_SSE2 0
#endif

namespace audio {

int first_crossing_plain(const int* x, int from, int end) {
    int m = from;
    while (m < end && !crosses(x[m - 1], x[m])) {
        ++m;
    }
    return m;
}

int first_louder_plain(const int* x, int from, int to, int v) {
    int l = from;
    while (l <= to && std::abs(x[l]) <= v) {
        ++l;
    }
    return l;
}

int last_louder_plain(const int* x, int from, int to, int v) {
    int l = to;
    while (l >= from && std::abs(x[l]) <= v) {
        --l;
    }
    return l;
}

int loudest_magnitude_plain(const int* x, int from, int to) {
    int loudest = 0;
    for (int l = from; l <= to; ++l) {
        loudest = std::max(loudest, std::abs(x[l]));
    }
    return loudest;
}

#if TLX_SAMPLE_SEARCH_SSE2
namespace {

inline __m128i magnitudes(__m128i x) {
    const __m128i sign = _mm_srai_epi32(x, 31);
    return _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
}

inline int mask_of(__m128i lanes) {
    return _mm_movemask_ps(_mm_castsi128_ps(lanes));
}

}  // namespace

int first_crossing(const int* x, int from, int end) {
    const __m128i zero = _mm_setzero_si128();
    int m = from;
    for (; m + 4 <= end; m += 4) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + m - 1));
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + m));
        const __m128i zeros = _mm_or_si128(_mm_cmpeq_epi32(before, zero), _mm_cmpeq_epi32(now, zero));
        const __m128i signs = _mm_srai_epi32(_mm_xor_si128(before, now), 31);
        const int mask = mask_of(_mm_or_si128(zeros, signs));
        if (mask != 0) {
            return m + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
    return first_crossing_plain(x, m, end);
}

int first_louder(const int* x, int from, int to, int v) {
    const __m128i level = _mm_set1_epi32(v);
    int l = from;
    for (; l + 3 <= to; l += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + l));
        const int mask = mask_of(_mm_cmpgt_epi32(magnitudes(s), level));
        if (mask != 0) {
            return l + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
    return first_louder_plain(x, l, to, v);
}

int last_louder(const int* x, int from, int to, int v) {
    const __m128i level = _mm_set1_epi32(v);
    int l = to;
    for (; l - 3 >= from; l -= 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + l - 3));
        const int mask = mask_of(_mm_cmpgt_epi32(magnitudes(s), level));
        if (mask != 0) {
            return l - 3 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
        }
    }
    return last_louder_plain(x, from, l, v);
}
int loudest_magnitude(const int* x, int from, int to) {
    __m128i loudest = _mm_setzero_si128();
    int l = from;
    for (; l + 3 <= to; l += 4) {
        const __m128i m = magnitudes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + l)));
        const __m128i greater = _mm_cmpgt_epi32(m, loudest);
        loudest = _mm_or_si128(_mm_and_si128(greater, m), _mm_andnot_si128(greater, loudest));
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), loudest);
    const int rest = loudest_magnitude_plain(x, l, to);
    return std::max(std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3])), rest);
}
#else
int loudest_magnitude(const int* x, int from, int to) {
    return loudest_magnitude_plain(x, from, to);
}

int first_crossing(const int* x, int from, int end) {
    return first_crossing_plain(x, from, end);
}

int first_louder(const int* x, int from, int to, int v) {
    return first_louder_plain(x, from, to, v);
}

int last_louder(const int* x, int from, int to, int v) {
    return last_louder_plain(x, from, to, v);
}
#endif

}  // namespace audio
