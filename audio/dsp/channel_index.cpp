/*
 * Turns a run of samples into three lookup arrays, then answers searches from them without reading
 * the samples again. A build sizes and clears the arrays, then records each frame's magnitude, a
 * bit for each frame where the signal meets or crosses zero, and the largest magnitude of each
 * block. Crossing searches scan the bits a 64-bit word at a time; loudness searches use the block
 * maxima to pass over quiet blocks; the half-wave lookup combines both kinds of data. The
 * low-level searches have a plain and an AVX2 form, picked at run time, whose results must stay
 * equal.
 */
#include "audio/dsp/channel_index.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#define TLX_CHANNEL_INDEX_AVX2 1
#else
#define TLX_CHANNEL_INDEX_AVX2 0
#endif

namespace audio {

namespace {

// A miss gives to + 1 and an empty range gives `from`; first_louder relies on both to tell that a
// part held nothing.
int first_above_plain(const int* m, int from, int to, int v) {
    int l = from;
    while (l <= to && m[l] <= v) {
        ++l;
    }
    return l;
}

// The mirror image: a miss gives from - 1 and an empty range gives `to`.
int last_above_plain(const int* m, int from, int to, int v) {
    int l = to;
    while (l >= from && m[l] <= v) {
        --l;
    }
    return l;
}

// Reads m[from] before any test, so the range must hold at least one value.
int max_in_plain(const int* m, int from, int to) {
    int most = m[from];
    for (int l = from + 1; l <= to; ++l) {
        most = std::max(most, m[l]);
    }
    return most;
}

#if TLX_CHANNEL_INDEX_AVX2
// Asked once, when the program starts.
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

bool has_avx2() {
    return kHasAvx2;
}

// Bit k of the result is set when p[k] is strictly greater than the level, compared as signed
// numbers.
__attribute__((target("avx2"))) inline int mask_above(const int* p, __m256i level) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(s, level)));
}

// The searches read eight values a step, whole steps at the ends too (the arrays are padded), and mask
// off the lanes outside the range. They return what the plain forms return, for empty ranges as well.
__attribute__((target("avx2"))) int first_above_avx2(const int* m, int from, int to, int v) {
    const __m256i level = _mm256_set1_epi32(v);
    for (int l = from; l <= to; l += 8) {
        auto mask = static_cast<unsigned>(mask_above(m + l, level));
        const int inside = to - l + 1;
        if (inside < 8) {
            // Drops hits past `to`: for 10 to 20 the second step starts at 18, inside is 3, and
            // the mask 7 keeps frames 18 to 20.
            mask &= (1u << inside) - 1;
        }
        if (mask != 0) {
            return l + __builtin_ctz(mask);
        }
    }
    // The larger of the two covers an empty range as well: from 9, to 5 gives 9, as the plain loop
    // does.
    return std::max(from, to + 1);
}

__attribute__((target("avx2"))) int last_above_avx2(const int* m, int from, int to, int v) {
    const __m256i level = _mm256_set1_epi32(v);
    for (int l = to; l >= from; l -= 8) {
        auto mask = static_cast<unsigned>(mask_above(m + l - 7, level));
        // Lane 0 is frame l - 7, so this counts the lanes before `from`. For 10 to 20 the second
        // step has l = 12 and reads 5 to 12; outside is 5, which clears frames 5 to 9.
        const int outside = from - (l - 7);
        if (outside > 0) {
            mask &= ~((1u << outside) - 1);
        }
        if (mask != 0) {
            return l - 7 + (31 - __builtin_clz(mask));
        }
    }
    return std::min(to, from - 1);
}

// The largest of m[from, to] (from <= to, all values >= 0): lanes past `to` count as 0.
__attribute__((target("avx2"))) int max_in_avx2(const int* m, int from, int to) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i a = _mm256_setzero_si256();
    __m256i b = _mm256_setzero_si256();
    int l = from;
    // Two running maxima, so that their chains of dependent steps overlap.
    for (; l + 15 <= to; l += 16) {
        a = _mm256_max_epi32(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + l)));
        b = _mm256_max_epi32(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + l + 8)));
    }
    for (; l <= to; l += 8) {
        // A lane counts while its number is below the count of values left: with three left, lanes
        // 0 to 2 are kept and the others become 0.
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(to - l + 1), lanes);
        a = _mm256_max_epi32(
            a, _mm256_and_si256(inside, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + l))));
    }
    const __m256i both = _mm256_max_epi32(a, b);
    // Folds eight lanes to four, then two, then one, keeping the larger of each pair.
    __m128i half = _mm_max_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
    half = _mm_max_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
    half = _mm_max_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(half);
}

// Magnitudes, crossing bits and block maxima eight frames a step; the first eight frames and the
// rest after the last whole step are done the plain way by the caller's loops.
__attribute__((target("avx2"))) void build_avx2(const int* x, int frames, int* magnitude, uint64_t* crossing,
                                                int* loudest) {
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(magnitude + i), _mm256_abs_epi32(now));
        // Frame 0 has no predecessor, and the load below would read x[-1].
        if (i == 0) {
            continue;
        }
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i - 1));
        const __m256i zeros =
            _mm256_or_si256(_mm256_cmpeq_epi32(before, zero), _mm256_cmpeq_epi32(now, zero));
        const __m256i crosses = _mm256_or_si256(zeros, _mm256_xor_si256(before, now));  // sign bit: a change
        const auto bits = static_cast<uint64_t>(_mm256_movemask_ps(_mm256_castsi256_ps(crosses)));
        // i is a multiple of 8, so the shift is at most 56 and the eight bits never spill into the
        // next word.
        crossing[i / 64] |= bits << (i % 64);
    }
    // Takes just the blocks whose magnitudes are all stored by now. kBlock has to be a multiple of
    // 8, or the last load would mix in values of the next block.
    for (int b = 0; (b + 1) * ChannelIndex::kBlock <= i; ++b) {
        const int* m = magnitude + b * ChannelIndex::kBlock;
        __m256i most = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m));
        for (int k = 8; k < ChannelIndex::kBlock; k += 8) {
            most = _mm256_max_epi32(most, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + k)));
        }
        __m128i half = _mm_max_epi32(_mm256_castsi256_si128(most), _mm256_extracti128_si256(most, 1));
        half = _mm_max_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(1, 0, 3, 2)));
        half = _mm_max_epi32(half, _mm_shuffle_epi32(half, _MM_SHUFFLE(2, 3, 0, 1)));
        loudest[b] = _mm_cvtsi128_si32(half);
    }
}
#endif

int first_above(const int* m, int from, int to, int v) {
#if TLX_CHANNEL_INDEX_AVX2
    if (has_avx2()) {
        return first_above_avx2(m, from, to, v);
    }
#endif
    return first_above_plain(m, from, to, v);
}

int last_above(const int* m, int from, int to, int v) {
#if TLX_CHANNEL_INDEX_AVX2
    if (has_avx2()) {
        return last_above_avx2(m, from, to, v);
    }
#endif
    return last_above_plain(m, from, to, v);
}

int max_in(const int* m, int from, int to) {
#if TLX_CHANNEL_INDEX_AVX2
    if (has_avx2()) {
        return max_in_avx2(m, from, to);
    }
#endif
    return max_in_plain(m, from, to);
}

}  // namespace

// Clearing matters as much as sizing: the builds OR crossing bits in and build_plain raises maxima
// from 0, so leftovers of an earlier build would show through. The word count rounds up: 65 frames
// take two words.
void ChannelIndex::size_for(int frames) {
    m_frames = frames;
    m_magnitude.assign(static_cast<size_t>(frames + 2 * kPad), 0);
    m_crossing.assign(static_cast<size_t>((frames + 63) / 64), 0);
    m_loudest.assign(static_cast<size_t>((frames + kBlock - 1) / kBlock + 2 * kPad), 0);
}

void ChannelIndex::build_plain(const int* x, int frames) {
    size_for(frames);
    int* m = magnitude();
    int* l = loudest();
    for (int i = 0; i < frames; ++i) {
        m[i] = std::abs(x[i]);
        if (i > 0 && crosses(x[i - 1], x[i])) {
            m_crossing[static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
        }
        l[i / kBlock] = std::max(l[i / kBlock], m[i]);
    }
}

void ChannelIndex::build(const int* x, int frames) {
#if TLX_CHANNEL_INDEX_AVX2
    if (!has_avx2()) {
        build_plain(x, frames);
        return;
    }
    // Must come before any pointer is taken, since assign may move the arrays.
    size_for(frames);
    int* m = magnitude();
    build_avx2(x, frames, m, m_crossing.data(), loudest());
    // The vector steps leave the first eight frames' crossings and everything after the last whole step.
    const int whole = frames / 8 * 8;
    // With 20 frames, this loop does crossings 1 to 7, the vector steps did 8 to 15, and the next
    // loop does 16 to 19.
    for (int i = 1; i < std::min(8, frames); ++i) {
        if (crosses(x[i - 1], x[i])) {
            m_crossing[0] |= uint64_t{1} << i;
        }
    }
    for (int i = whole; i < frames; ++i) {
        m[i] = std::abs(x[i]);
        if (i >= 8 && crosses(x[i - 1], x[i])) {
            m_crossing[static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
        }
    }
    // Starts at the first block the vector steps could not complete; its tail magnitudes were only
    // just written, so this loop has to come last.
    for (int b = whole / kBlock; b < blocks(); ++b) {
        const int start = b * kBlock;
        loudest()[b] = max_in_plain(m, start, std::min(frames, start + kBlock) - 1);
    }
#else
    build_plain(x, frames);
#endif
}

int ChannelIndex::first_crossing(int from, int end) const {
    if (from >= end) {
        return from;
    }
    size_t word = static_cast<size_t>(from / 64);
    // Clears the bits before `from`: for frame 70 the shift is 6, leaving word 1 from bit 6 up.
    uint64_t bits = m_crossing[word] & (~uint64_t{0} << (from % 64));
    const size_t last_word = static_cast<size_t>((end - 1) / 64);
    while (bits == 0 && word < last_word) {
        bits = m_crossing[++word];
    }
    if (bits == 0) {
        return end;
    }
    const int m = static_cast<int>(word * 64) + __builtin_ctzll(bits);
    // The last word may hold crossings at or past `end`; those count as none found.
    return std::min(m, end);
}

int ChannelIndex::last_crossing(int from, int end, int none) const {
    if (from >= end) {
        return none;
    }
    const int last = end - 1;
    auto word = static_cast<size_t>(last / 64);
    // Keeps the bits up to `last`: for frame 69 the shift is 58, leaving bits 0 to 5.
    uint64_t bits = m_crossing[word] & (~uint64_t{0} >> (63 - last % 64));
    const auto first_word = static_cast<size_t>(from / 64);
    while (bits == 0 && word > first_word) {
        bits = m_crossing[--word];
    }
    if (bits == 0) {
        return none;
    }
    const int m = static_cast<int>(word * 64) + 63 - __builtin_clzll(bits);
    // Bits below `from` were not masked, but the highest bit is found first, so if it lies before
    // `from` the range holds none.
    return m >= from ? m : none;
}

// The blocks wholly inside the range are looked at through their maxima, several at a time; only the
// ragged ends and the first block loud enough are searched sample by sample.
int ChannelIndex::first_louder(int from, int to, int v) const {
    if (from > to) {
        return from;
    }
    const int* m = magnitude();
    // Rounds up, while the end rounds down. If blocks were 16 frames, 5 to 40 would give
    // first_whole 1 and end_whole 2, so only block 1 (16 to 31) lies inside.
    const int first_whole = (from + kBlock - 1) / kBlock;
    const int end_whole = (to + 1) / kBlock;  // blocks [first_whole, end_whole) lie inside
    if (first_whole >= end_whole) {
        return first_above(m, from, to, v);
    }
    const int head = first_above(m, from, first_whole * kBlock - 1, v);
    if (head < first_whole * kBlock) {
        return head;
    }
    const int block = first_above(loudest(), first_whole, end_whole - 1, v);
    if (block < end_whole) {
        // The block's maximum is above v, so this search is certain to hit.
        return first_above(m, block * kBlock, block * kBlock + kBlock - 1, v);
    }
    // When the range ends on a block boundary this part is empty and the result is still to + 1,
    // the same as for a miss.
    return first_above(m, end_whole * kBlock, to, v);
}

// Works backwards through tail, whole blocks and head; a miss gives from - 1.
int ChannelIndex::last_louder(int from, int to, int v) const {
    if (from > to) {
        return to;
    }
    const int* m = magnitude();
    const int first_whole = (from + kBlock - 1) / kBlock;
    const int end_whole = (to + 1) / kBlock;
    if (first_whole >= end_whole) {
        return last_above(m, from, to, v);
    }
    const int tail = last_above(m, end_whole * kBlock, to, v);
    if (tail >= end_whole * kBlock) {
        return tail;
    }
    const int block = last_above(loudest(), first_whole, end_whole - 1, v);
    if (block >= first_whole) {
        return last_above(m, block * kBlock, block * kBlock + kBlock - 1, v);
    }
    return last_above(m, from, first_whole * kBlock - 1, v);
}

HalfWave ChannelIndex::half_wave(int from, int limit) const {
    HalfWave wave;
    // Starts one frame on, because `from` may itself be marked as a crossing. Without a later
    // crossing the wave ends at m_frames.
    wave.end = first_crossing(from + 1, m_frames);
    // `limit` bounds only the peak search, not wave.end. It must be greater than `from`, since
    // max_in needs a non-empty range.
    const int last = std::min(wave.end, limit) - 1;
    const int most = max_in(magnitude(), from, last);
    // Above most - 1 means equal to the peak, so the earliest of equal peaks wins: magnitudes 3,
    // 9, 9, 4 give the second frame. In silence the level is -1 and the result is `from`.
    wave.loudest_at = first_above(magnitude(), from, last, most - 1);
    return wave;
}

}  // namespace audio
