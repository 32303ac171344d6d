/*
 * Finds zero crossings, louder samples and half-wave peaks in one channel's samples. The plain
 * forms step one sample at a time and define the result. The SSE2 forms test four samples at once,
 * turn the comparison into a bit mask and take the first or last set bit; what does not fill a
 * group of four goes through one-sample steps. Without SSE2 the same names forward to the plain
 * forms.
 */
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

// Each test reads x[m - 1], hence from >= 1. A start at or past the end is returned as it is.
int first_crossing_plain(const int* x, int from, int end) {
    int m = from;
    while (m < end && !crosses(x[m - 1], x[m])) {
        ++m;
    }
    return m;
}

// The comparison is strict, so a sample of magnitude exactly v is passed over. An empty range
// returns from without reading a sample.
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

// The limit bounds only the search for the peak, not the end. For 2, 7, 7, 4, -1 from 0 the end is
// 4 and the peak is at 1, the first of the equals; with limit 1 the peak is at 0 and the end still
// 4.
HalfWave scan_half_wave_plain(const int* x, int from, int frames, int limit) {
    HalfWave wave;
    wave.end = first_crossing_plain(x, from + 1, frames);
    const int last = std::min(wave.end, limit) - 1;
    int loudest = std::abs(x[from]);
    wave.loudest_at = from;
    for (int l = from + 1; l <= last; ++l) {
        if (std::abs(x[l]) > loudest) {
            loudest = std::abs(x[l]);
            wave.loudest_at = l;
        }
    }
    return wave;
}

#if TLX_SAMPLE_SEARCH_SSE2
namespace {

// The shift gives 0 or -1 per lane. XOR with -1 inverts the bits and subtracting -1 adds one,
// which negates: -5 becomes 4, then 5. SSE2 has no absolute-value instruction for 32-bit lanes.
inline __m128i magnitudes(__m128i x) {
    const __m128i sign = _mm_srai_epi32(x, 31);
    return _mm_sub_epi32(_mm_xor_si128(x, sign), sign);
}

// Bit k is the top bit of lane k, and lane 0 holds the lowest index, so bit order is sample order.
inline int mask_of(__m128i lanes) {
    return _mm_movemask_ps(_mm_castsi128_ps(lanes));
}

}  // namespace

int first_crossing(const int* x, int from, int end) {
    const __m128i zero = _mm_setzero_si128();
    int m = from;
    for (; m + 4 <= end; m += 4) {
        // Loading one sample earlier lines up each lane with its predecessor: lane k tests the
        // pair m + k - 1 and m + k. The loads are unaligned because m can start anywhere.
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + m - 1));
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + m));
        const __m128i zeros = _mm_or_si128(_mm_cmpeq_epi32(before, zero), _mm_cmpeq_epi32(now, zero));
        const __m128i signs = _mm_srai_epi32(_mm_xor_si128(before, now), 31);
        const int mask = mask_of(_mm_or_si128(zeros, signs));
        // The zero check must come first, as counting the zeros of 0 is undefined. A mask of
        // binary 1100 gives m + 2.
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
            // The highest set bit is the last louder sample of the group l - 3 to l: binary 0101
            // has its top bit at 2, which gives l - 1.
            return l - 3 + (31 - __builtin_clz(static_cast<unsigned>(mask)));
        }
    }
    return last_louder_plain(x, from, l, v);
}
// Four frames a step while no crossing and no limit falls inside the step: each lane keeps its largest
// magnitude and the first frame of it; the lanes are then joined (the first frame among equals), and the
// step that holds the crossing or the limit finishes one frame at a time.
HalfWave scan_half_wave(const int* x, int from, int frames, int limit) {
    const __m128i zero = _mm_setzero_si128();
    // Magnitudes are at least 0, so the first group replaces every -1. If no group is taken, -1
    // loses against the first sample below.
    __m128i lane_loudest = _mm_set1_epi32(-1);
    __m128i lane_at = _mm_set1_epi32(from);
    __m128i at = _mm_setr_epi32(from + 1, from + 2, from + 3, from + 4);
    const __m128i four = _mm_set1_epi32(4);
    int i = from + 1;
    for (; i + 4 <= frames && i + 4 <= limit; i += 4, at = _mm_add_epi32(at, four)) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i - 1));
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
        const __m128i zeros = _mm_or_si128(_mm_cmpeq_epi32(before, zero), _mm_cmpeq_epi32(now, zero));
        const __m128i signs = _mm_srai_epi32(_mm_xor_si128(before, now), 31);
        // Leaving before the maxima are updated keeps samples past the crossing out of them; the
        // last loop tests these four frames again.
        if (mask_of(_mm_or_si128(zeros, signs)) != 0) {
            break;
        }
        const __m128i m = magnitudes(now);
        const __m128i greater = _mm_cmpgt_epi32(m, lane_loudest);
        lane_loudest = _mm_or_si128(_mm_and_si128(greater, m), _mm_andnot_si128(greater, lane_loudest));
        lane_at = _mm_or_si128(_mm_and_si128(greater, at), _mm_andnot_si128(greater, lane_at));
    }
    alignas(16) int values[4];
    alignas(16) int frames_of[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), lane_loudest);
    _mm_store_si128(reinterpret_cast<__m128i*>(frames_of), lane_at);
    int loudest = std::abs(x[from]);
    HalfWave wave;
    wave.loudest_at = from;
    for (int k = 0; k < 4; ++k) {
        // Lanes interleave frames, so lane order is not time order. If lane 0 found its peak at
        // from + 5 and lane 2 an equal one at from + 3, the earlier frame must win.
        if (values[k] > loudest || (values[k] == loudest && frames_of[k] < wave.loudest_at)) {
            loudest = values[k];
            wave.loudest_at = frames_of[k];
        }
    }
    // Goes on to the crossing even past the limit, where samples no longer compete for the peak.
    // These frames come after the groups, so an equal magnitude does not replace the earlier one.
    for (; i < frames; ++i) {
        if (crosses(x[i - 1], x[i])) {
            break;
        }
        if (i < limit && std::abs(x[i]) > loudest) {
            loudest = std::abs(x[i]);
            wave.loudest_at = i;
        }
    }
    wave.end = i;
    return wave;
}
#else
HalfWave scan_half_wave(const int* x, int from, int frames, int limit) {
    return scan_half_wave_plain(x, from, frames, limit);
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
