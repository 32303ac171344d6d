// Hybrid filterbank of the encoder: the polyphase analysis filterbank of ISO/IEC 11172-3 (clause C.1.3,
// window C[i] = D[i] / 32) splits each granule into 32 subbands of 18 samples, and a long-block MDCT over
// 36 subband samples gives 18 lines per subband, followed by the inverse of the decoder's alias reduction.
//
// Scale: a line value v stands for v / 2^32 in the decoder's terms, with 16-bit full scale taken as 1.0.
// The MDCT carries the factor 2/18 = 1/9 that undoes the unnormalised inverse MDCT of the decoder.
#include <cmath>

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
    int64_t cos_even[16][9];  // a = 0, 2, ..., 16
    int64_t cos_odd[16][8];   // a = 1, 3, ..., 15
    int64_t sin_even[16][7];  // b = 2, 4, ..., 14
    int64_t sin_odd[16][8];   // b = 1, 3, ..., 15
    // MDCT folded to 18 inputs in Q20: the cosines of inputs n and 17 - n differ in sign, those of n and
    // 53 - n agree, so 18 sums of windowed pairs meet an 18 x 18 matrix: 324 multiplications, not 648.
    int64_t window[36];    // sin(pi/36 (n + 1/2))
    int64_t mdct[18][18];  // cos(pi/72 (2n + 19)(2k + 1)) / 9 for n = 0..8 and 18..26
};

const FilterbankCoefficients& coefficients() {
    static const FilterbankCoefficients table = [] {
        FilterbankCoefficients t{};
        for (int i = 0; i < 16; ++i) {
            const int odd = 2 * i + 1;
            for (int a = 0; a <= 16; a += 2) {
                t.cos_even[i][a / 2] = mp3fixed::to_fixed(std::cos(odd * a * kPi / 64), kQ20);
            }
            for (int a = 1; a <= 15; a += 2) {
                t.cos_odd[i][a / 2] = mp3fixed::to_fixed(std::cos(odd * a * kPi / 64), kQ20);
            }
            for (int b = 2; b <= 14; b += 2) {
                t.sin_even[i][b / 2 - 1] = mp3fixed::to_fixed(std::sin(odd * b * kPi / 64), kQ20);
            }
            for (int b = 1; b <= 15; b += 2) {
                t.sin_odd[i][b / 2] = mp3fixed::to_fixed(std::sin(odd * b * kPi / 64), kQ20);
            }
        }
        for (int n = 0; n < 36; ++n) {
            t.window[n] = mp3fixed::to_fixed(std::sin(kPi / 36 * (n + 0.5)), kQ20);
        }
        for (int k = 0; k < 18; ++k) {
            for (int j = 0; j < 18; ++j) {
                const int n = (j < 9) ? j : j + 9;  // 0..8, then 18..26
                t.mdct[k][j] = mp3fixed::to_fixed(std::cos(kPi / 72 * (2 * n + 19) * (2 * k + 1)) / 9, kQ20);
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
    int32_t reversed[64] = {};
    for (int j = 0; j < 8; ++j) {
        const int16_t* x = newest - 63 - 64 * j;
        const int16_t* row = d[j];
        for (int m = 0; m < 64; ++m) {
            reversed[m] += static_cast<int32_t>(row[m]) * x[m];
        }
    }
    int64_t y[64];
    for (int k = 0; k < 64; ++k) {
        y[k] = reversed[63 - k];
    }
    int64_t sum_a[17];
    sum_a[0] = y[16];
    for (int a = 1; a < 16; ++a) {
        sum_a[a] = y[16 + a] + y[16 - a];
    }
    sum_a[16] = y[32] + y[0];
    int64_t diff_b[16];
    diff_b[0] = 0;
    for (int b = 1; b <= 15; ++b) {
        diff_b[b] = y[48 - b] - y[48 + b];
    }
    const FilterbankCoefficients& c = coefficients();
    for (int i = 0; i < 16; ++i) {
        int64_t ce = 0;
        int64_t co = 0;
        int64_t se = 0;
        int64_t so = 0;
        for (int a = 0; a <= 8; ++a) {
            ce = mp3fixed::mac(ce, c.cos_even[i][a], sum_a[2 * a]);
        }
        for (int a = 0; a < 8; ++a) {
            co = mp3fixed::mac(co, c.cos_odd[i][a], sum_a[2 * a + 1]);
            so = mp3fixed::mac(so, c.sin_odd[i][a], diff_b[2 * a + 1]);
        }
        for (int b = 0; b < 7; ++b) {
            se = mp3fixed::mac(se, c.sin_even[i][b], diff_b[2 * b + 2]);
        }
        const int64_t sign = (i & 1) ? -1 : 1;
        out[i] = mp3fixed::round_shift(ce + co + sign * (se + so), kMatrixShift);
        out[31 - i] = mp3fixed::round_shift(ce - co + sign * (se - so), kMatrixShift);
    }
}

void mp3enc_mdct_long(const int64_t in[36], int64_t out[18]) {
    const FilterbankCoefficients& c = coefficients();
    int64_t windowed[36];
    for (int n = 0; n < 36; ++n) {
        windowed[n] = mp3fixed::round_shift(in[n] * c.window[n], kQ20);
    }
    int64_t folded[18];
    for (int n = 0; n < 9; ++n) {
        folded[n] = windowed[n] - windowed[17 - n];
        folded[9 + n] = windowed[18 + n] + windowed[35 - n];
    }
    for (int k = 0; k < 18; ++k) {
        int64_t acc = 0;
        for (int j = 0; j < 18; ++j) {
            acc = mp3fixed::mac(acc, c.mdct[k][j], folded[j]);
        }
        out[k] = mp3fixed::round_shift(acc, kQ20);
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
