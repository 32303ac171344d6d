// Hybrid filterbank of the encoder: the polyphase analysis filterbank of ISO/IEC 11172-3 (clause C.1.3,
// window C[i] = D[i] / 32) splits each granule into 32 subbands of 18 samples, and a long-block MDCT over
// 36 subband samples gives 18 lines per subband, followed by the inverse of the decoder's alias reduction.
//
// Scale: a line value v stands for v / 2^32 in the decoder's terms, with 16-bit full scale taken as 1.0.
// The MDCT carries the factor 2/18 = 1/9 that undoes the unnormalised inverse MDCT of the decoder.
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TLX_MP3ENC_AVX2 1
#include <immintrin.h>
#else
#define TLX_MP3ENC_AVX2 0
#endif

#include "audio/mp3enc/fixed_point.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "audio/mp3enc/window_tables.h"

namespace {

using mp3fixed::kQ20;

constexpr double kPi = 3.14159265358979323846;

// Alias-reduction factors of ISO/IEC 11172-3 Table B.9 in Q14: cs = 1 / sqrt(1 + c^2), ca = c / sqrt(1 +
// c^2).
constexpr int64_t kAliasCs[8] = {14049, 14446, 15558, 16110, 16310, 16370, 16382, 16383};
constexpr int64_t kAliasCa[8] = {-8429, -7728, -5134, -2980, -1549, -671, -232, -60};

// The shift from (D x 16384) x sample x Q20 matrix to lines of scale 2^32: D/32 x s/32768 x 2^32 = D s / 16,
// and D x 16384 = D x 65536 / 4.
constexpr int kMatrixShift = kQ20 + 2;

struct FilterbankCoefficients {
    // Analysis matrixing, folded twice, in Q20. With A[a] = Y[16 + a] + Y[16 - a] (a = 0..16) and
    // B[b] = Y[48 - b] - Y[48 + b] (b = 1..15), S[i] = sum A[a] cos((2i+1) a pi/64) + (-1)^i sum B[b]
    // sin((2i+1) b pi/64); rows i and 31 - i differ only in the sign of the odd a and b terms, so the
    // 16 rows i = 0..15 give all 32 outputs: 512 multiplications instead of 2048.
    // Columns 0-8: cos for a = 0, 2, ..., 16; 9-16: cos for a = 1, 3, ..., 15; 17-23: sin for b = 2, 4,
    // ..., 14; 24-31: sin for b = 1, 3, ..., 15. Each column holds rows i = 0..15.
    int64_t matrix[32][16];  // Q20 values, stored wide for the vector kernel
    // MDCT folded to 18 inputs in Q20: the cosines of inputs n and 17 - n differ in sign, those of n and
    // 53 - n agree, so 18 sums of windowed pairs meet an 18 x 18 matrix: 324 multiplications, not 648.
    int64_t window[36];  // sin(pi/36 (n + 1/2))
    // Column j holds rows k = 0..17 (two zeros pad it to 20 for the vector kernel):
    // cos(pi/72 (2n + 19)(2k + 1)) / 9 for n = 0..8 and 18..26.
    int64_t mdct[18][20];
};

const FilterbankCoefficients& coefficients() {
    static const FilterbankCoefficients table = [] {
        FilterbankCoefficients t{};
        for (int i = 0; i < 16; ++i) {
            const int odd = 2 * i + 1;
            for (int a = 0; a <= 16; a += 2) {
                t.matrix[a / 2][i] = (mp3fixed::to_fixed(std::cos(odd * a * kPi / 64), kQ20));
            }
            for (int a = 1; a <= 15; a += 2) {
                t.matrix[9 + a / 2][i] = (mp3fixed::to_fixed(std::cos(odd * a * kPi / 64), kQ20));
            }
            for (int b = 2; b <= 14; b += 2) {
                t.matrix[16 + b / 2][i] = (mp3fixed::to_fixed(std::sin(odd * b * kPi / 64), kQ20));
            }
            for (int b = 1; b <= 15; b += 2) {
                t.matrix[24 + b / 2][i] = (mp3fixed::to_fixed(std::sin(odd * b * kPi / 64), kQ20));
            }
        }
        for (int n = 0; n < 36; ++n) {
            t.window[n] = mp3fixed::to_fixed(std::sin(kPi / 36 * (n + 0.5)), kQ20);
        }
        for (int k = 0; k < 18; ++k) {
            for (int j = 0; j < 18; ++j) {
                const int n = (j < 9) ? j : j + 9;  // 0..8, then 18..26
                t.mdct[j][k] = mp3fixed::to_fixed(std::cos(kPi / 72 * (2 * n + 19) * (2 * k + 1)) / 9, kQ20);
            }
        }
        return t;
    }();
    return table;
}

// The window in Q14, regrouped as the analysis reads it: for tap group j, row j holds D[k + 64 j] for
// k = 63 down to 0, so that the products run forward over the samples and the compiler can vectorise
// them in 32 bits. Q14 keeps every sum of a row's products within 32 bits: the largest sum of |D| over a
// group is 1.414, and 1.414 x 2^14 x 2^15 < 2^31. Rounding the window to 2^-14 (the table is exact to
// 2^-16) moves the subband samples by less than 10^-4 of full scale.
struct WindowTable {
    int16_t d[8][64];
};

const WindowTable& window() {
    static const WindowTable table = [] {
        WindowTable t{};
        for (int j = 0; j < 8; ++j) {
            for (int m = 0; m < 64; ++m) {
                const int value = mp3_window_d((63 - m) + 64 * j);
                t.d[j][m] = static_cast<int16_t>(value >= 0 ? (value + 2) >> 2 : -((-value + 2) >> 2));
            }
        }
        return t;
    }();
    return table;
}

void alias_reduce(int64_t* lines, int block) {
    for (int i = 7; i >= 0; --i) {
        int64_t& upper = lines[18 * block - 1 - i];
        int64_t& lower = lines[18 * block + i];
        const int64_t u = upper;
        const int64_t l = lower;
        upper = mp3fixed::mul_q14(l, kAliasCa[i]) + mp3fixed::mul_q14(u, kAliasCs[i]);
        lower = mp3fixed::mul_q14(l, kAliasCs[i]) - mp3fixed::mul_q14(u, kAliasCa[i]);
    }
}

void analyse_granule(Mp3EncoderState* s, int ch, int gr, const int16_t* samples) {
    int64_t(*current)[32] = s->subbands[ch][1 - gr];
    int position = 286 + 576 * gr;
    for (int i = 0; i < 9; ++i) {
        mp3enc_window_subband(samples, position, current[2 * i]);
        mp3enc_window_subband(samples, position + 32, current[2 * i + 1]);
        for (int band = 1; band < 32; band += 2) {
            current[2 * i + 1][band] = -current[2 * i + 1][band];
        }
        position += 64;
    }
}

void transform_granule(Mp3EncoderState* s, int ch, int gr) {
    int64_t(*previous)[32] = s->subbands[ch][gr];
    int64_t(*current)[32] = s->subbands[ch][1 - gr];
    int64_t* lines = s->records[gr][ch].lines;
    int64_t in[36];
    for (int block = 0; block < 32; ++block) {
        if (block >= s->cutoff_subband || block <= s->highpass_subband) {
            for (int k = 0; k < 18; ++k) {
                lines[18 * block + k] = 0;
            }
            continue;
        }
        for (int n = 0; n < 18; ++n) {
            in[n] = previous[n][block];
            in[18 + n] = current[n][block];
        }
        mp3enc_mdct_long(in, lines + 18 * block);
        if (block > 0 && block - 1 > s->highpass_subband) {
            alias_reduce(lines, block);
        }
    }
}

}  // namespace

void mp3enc_window_subband(const int16_t* samples, int position, int64_t out[32]) {
    const auto& d = window().d;
    // X[i] = samples[newest - i]; Y[k] = sum over j of D[k + 64 j] X[k + 64 j]. Row m of the reversed
    // window meets samples[newest - 63 - 64 j + m], so reversed[m] collects Y[63 - m].
    const int16_t* newest = samples + position + 225;
    int32_t reversed[64];
    mp3enc_window_kernel(newest - 63, d, reversed);
    // Window sums stay below 2^29.5 (see the window table), so pair sums and differences fit 32 bits.
    const int32_t* y = reversed;  // y(k) = reversed[63 - k]
    auto at = [y](int k) { return y[63 - k]; };
    int32_t columns[32];
    columns[0] = at(16);
    for (int a = 1; a < 16; ++a) {
        const int32_t sum = at(16 + a) + at(16 - a);
        columns[(a % 2) ? 9 + a / 2 : a / 2] = sum;
    }
    columns[8] = at(32) + at(0);
    for (int b = 1; b <= 15; ++b) {
        const int32_t diff = at(48 - b) - at(48 + b);
        columns[(b % 2) ? 24 + b / 2 : 16 + b / 2] = diff;
    }
    int64_t parts[4][16];
    mp3enc_matrix_kernel(columns, coefficients().matrix, parts);
    for (int i = 0; i < 16; ++i) {
        const int64_t sign = (i & 1) ? -1 : 1;
        const int64_t ce = parts[0][i];
        const int64_t co = parts[1][i];
        const int64_t se = parts[2][i];
        const int64_t so = parts[3][i];
        out[i] = mp3fixed::round_shift(ce + co + sign * (se + so), kMatrixShift);
        out[31 - i] = mp3fixed::round_shift(ce - co + sign * (se - so), kMatrixShift);
    }
}

// 512 products of 16-bit window values and samples summed in 32 bits (exact: see the window table); the
// plain form is the reference, the AVX2 form gives the same bits.
void mp3enc_window_kernel_plain(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]) {
    for (int m = 0; m < 64; ++m) {
        reversed[m] = 0;
    }
    for (int j = 0; j < 8; ++j) {
        const int16_t* x = oldest - 64 * j;
        const int16_t* row = window[j];
        for (int m = 0; m < 64; ++m) {
            reversed[m] += static_cast<int32_t>(row[m]) * x[m];
        }
    }
}

#if TLX_MP3ENC_AVX2
// Two tap groups at a time: interleaving the window values and samples of groups 2p and 2p + 1 lets one
// multiply-add of 16-bit pairs form w[2p][m] x[m] + w[2p+1][m] x'[m] for 16 values of m. Each pair sum
// stays below 2^30 and integer sums do not depend on their order, so the bits are the plain form's. The
// interleave works within 128-bit halves: the low results hold m = 0-3 and 8-11 of a block, the high ones
// 4-7 and 12-15, put back in order at the end.
__attribute__((target("avx2"))) void mp3enc_window_kernel_avx2(const int16_t* oldest,
                                                               const int16_t window[8][64],
                                                               int32_t reversed[64]) {
    __m256i low[4];
    __m256i high[4];
    for (int q = 0; q < 4; ++q) {
        low[q] = high[q] = _mm256_setzero_si256();
    }
    for (int p = 0; p < 4; ++p) {
        const int16_t* xa = oldest - 128 * p;
        const int16_t* xb = xa - 64;
        const int16_t* wa = window[2 * p];
        const int16_t* wb = window[2 * p + 1];
        for (int q = 0; q < 4; ++q) {
            const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xa + 16 * q));
            const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xb + 16 * q));
            const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wa + 16 * q));
            const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wb + 16 * q));
            low[q] = _mm256_add_epi32(
                low[q], _mm256_madd_epi16(_mm256_unpacklo_epi16(w0, w1), _mm256_unpacklo_epi16(x0, x1)));
            high[q] = _mm256_add_epi32(
                high[q], _mm256_madd_epi16(_mm256_unpackhi_epi16(w0, w1), _mm256_unpackhi_epi16(x0, x1)));
        }
    }
    for (int q = 0; q < 4; ++q) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(reversed + 16 * q),
                            _mm256_permute2x128_si256(low[q], high[q], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(reversed + 16 * q + 8),
                            _mm256_permute2x128_si256(low[q], high[q], 0x31));
    }
}
#endif

bool mp3enc_window_kernel_fast(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]) {
#if TLX_MP3ENC_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        mp3enc_window_kernel_avx2(oldest, window, reversed);
        return true;
    }
#else
    (void)oldest;
    (void)window;
    (void)reversed;
#endif
    return false;
}

void mp3enc_window_kernel(const int16_t* oldest, const int16_t window[8][64], int32_t reversed[64]) {
    if (!mp3enc_window_kernel_fast(oldest, window, reversed)) {
        mp3enc_window_kernel_plain(oldest, window, reversed);
    }
}

// Columns [0, 9), [9, 17), [17, 24) and [24, 32) go to parts 0 to 3: 512 multiply-adds. This plain form is
// the reference; the AVX2 form beside it does four rows per instruction and gives the same bits, since all
// products are exact 64-bit integers (a test compares the two).
void mp3enc_matrix_kernel_plain(const int32_t columns[32], const int64_t matrix[32][16],
                                int64_t parts[4][16]) {
    constexpr int kEnds[5] = {0, 9, 17, 24, 32};
    for (int part = 0; part < 4; ++part) {
        int64_t acc[16] = {};
        for (int column = kEnds[part]; column < kEnds[part + 1]; ++column) {
            const int64_t v = columns[column];
            for (int i = 0; i < 16; ++i) {
                acc[i] += matrix[column][i] * v;
            }
        }
        for (int i = 0; i < 16; ++i) {
            parts[part][i] = acc[i];
        }
    }
}

#if TLX_MP3ENC_AVX2
__attribute__((target("avx2"))) void mp3enc_matrix_kernel_avx2(const int32_t columns[32],
                                                               const int64_t matrix[32][16],
                                                               int64_t parts[4][16]) {
    constexpr int kEnds[5] = {0, 9, 17, 24, 32};
    for (int part = 0; part < 4; ++part) {
        __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                          _mm256_setzero_si256()};
        for (int column = kEnds[part]; column < kEnds[part + 1]; ++column) {
            // Coefficients and inputs fit 32 bits: multiply the low halves of the 64-bit lanes.
            const __m256i v = _mm256_set1_epi64x(columns[column]);
            const auto* row = reinterpret_cast<const __m256i*>(matrix[column]);
            for (int q = 0; q < 4; ++q) {
                acc[q] = _mm256_add_epi64(acc[q], _mm256_mul_epi32(_mm256_loadu_si256(row + q), v));
            }
        }
        for (int q = 0; q < 4; ++q) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts[part] + 4 * q), acc[q]);
        }
    }
}
#endif

bool mp3enc_matrix_kernel_fast(const int32_t columns[32], const int64_t matrix[32][16],
                               int64_t parts[4][16]) {
#if TLX_MP3ENC_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        mp3enc_matrix_kernel_avx2(columns, matrix, parts);
        return true;
    }
#else
    (void)columns;
    (void)matrix;
    (void)parts;
#endif
    return false;
}

void mp3enc_matrix_kernel(const int32_t columns[32], const int64_t matrix[32][16], int64_t parts[4][16]) {
    if (!mp3enc_matrix_kernel_fast(columns, matrix, parts)) {
        mp3enc_matrix_kernel_plain(columns, matrix, parts);
    }
}

// The folded inputs go to the matrix at 2^26 for 1.0: windowed pairs of subband samples stay below
// 2^33.9 (3.6 x full scale even for the worst input), so 32 bits hold them with room, and the input's
// least significant bit still spans 2^11 steps.
constexpr int kMdctInputShift = 6;

void mp3enc_mdct_long(const int64_t in[36], int64_t out[18]) {
    const FilterbankCoefficients& c = coefficients();
    int64_t windowed[36];
    for (int n = 0; n < 36; ++n) {
        windowed[n] = mp3fixed::round_shift(in[n] * c.window[n], kQ20);
    }
    int32_t folded[18];
    for (int n = 0; n < 9; ++n) {
        folded[n] = static_cast<int32_t>((windowed[n] - windowed[17 - n]) >> kMdctInputShift);
        folded[9 + n] = static_cast<int32_t>((windowed[18 + n] + windowed[35 - n]) >> kMdctInputShift);
    }
    int64_t acc[20];
    mp3enc_mdct_kernel(folded, c.mdct, acc);
    for (int k = 0; k < 18; ++k) {
        out[k] = mp3fixed::round_shift(acc[k], kQ20 - kMdctInputShift);
    }
}

// 18 x 18 multiply-adds; the plain form is the reference, the AVX2 form gives the same bits.
void mp3enc_mdct_kernel_plain(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]) {
    for (int k = 0; k < 20; ++k) {
        out[k] = 0;
    }
    for (int j = 0; j < 18; ++j) {
        const int64_t v = folded[j];
        for (int k = 0; k < 20; ++k) {
            out[k] += matrix[j][k] * v;
        }
    }
}

#if TLX_MP3ENC_AVX2
__attribute__((target("avx2"))) void mp3enc_mdct_kernel_avx2(const int32_t folded[18],
                                                             const int64_t matrix[18][20], int64_t out[20]) {
    __m256i acc[5] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                      _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int j = 0; j < 18; ++j) {
        const __m256i v = _mm256_set1_epi64x(folded[j]);
        const auto* row = reinterpret_cast<const __m256i*>(matrix[j]);
        for (int q = 0; q < 5; ++q) {
            acc[q] = _mm256_add_epi64(acc[q], _mm256_mul_epi32(_mm256_loadu_si256(row + q), v));
        }
    }
    for (int q = 0; q < 5; ++q) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * q), acc[q]);
    }
}
#endif

bool mp3enc_mdct_kernel_fast(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]) {
#if TLX_MP3ENC_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        mp3enc_mdct_kernel_avx2(folded, matrix, out);
        return true;
    }
#else
    (void)folded;
    (void)matrix;
    (void)out;
#endif
    return false;
}

void mp3enc_mdct_kernel(const int32_t folded[18], const int64_t matrix[18][20], int64_t out[20]) {
    if (!mp3enc_mdct_kernel_fast(folded, matrix, out)) {
        mp3enc_mdct_kernel_plain(folded, matrix, out);
    }
}

void mp3enc_transform(Mp3EncoderState* s, const int16_t* channel0, const int16_t* channel1, bool prime_only) {
    for (int ch = 0; ch < s->output_channels; ++ch) {
        const int16_t* samples = (ch == 0) ? channel0 : channel1;
        for (int gr = 0; gr < s->granules; ++gr) {
            analyse_granule(s, ch, gr, samples);
            if (!prime_only) {
                transform_granule(s, ch, gr);
            }
        }
        if (s->granules == 1) {
            for (int slot = 0; slot < 18; ++slot) {
                for (int band = 0; band < 32; ++band) {
                    s->subbands[ch][0][slot][band] = s->subbands[ch][1][slot][band];
                }
            }
        }
    }
}
