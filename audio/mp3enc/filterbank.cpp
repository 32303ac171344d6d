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

// The shift from (D x 65536) x sample x Q20 matrix to lines of scale 2^32: D/32 x s/32768 x 2^32 = D s / 16.
constexpr int kMatrixShift = kQ20 + 4;

struct FilterbankCoefficients {
    // Folded analysis matrix in Q20: column a (0..16) weighs A[a], column 16 + b (b = 1..15) weighs B[b].
    int64_t matrix[32][32];
    // MDCT in Q20: sin(pi/36 (n + 1/2)) x cos(pi/72 (2n + 19)(2k + 1)) / 9.
    int64_t mdct[18][36];
};

const FilterbankCoefficients& coefficients() {
    static const FilterbankCoefficients table = [] {
        FilterbankCoefficients t{};
        for (int i = 0; i < 32; ++i) {
            for (int a = 0; a <= 16; ++a) {
                t.matrix[i][a] = mp3fixed::to_fixed(std::cos((2 * i + 1) * a * kPi / 64), kQ20);
            }
            for (int b = 1; b <= 15; ++b) {
                t.matrix[i][16 + b] = mp3fixed::to_fixed(std::cos((2 * i + 1) * (32 - b) * kPi / 64), kQ20);
            }
        }
        for (int k = 0; k < 18; ++k) {
            for (int n = 0; n < 36; ++n) {
                const double w = std::sin(kPi / 36 * (n + 0.5));
                t.mdct[k][n] =
                    mp3fixed::to_fixed(w * std::cos(kPi / 72 * (2 * n + 19) * (2 * k + 1)) / 9, kQ20);
            }
        }
        return t;
    }();
    return table;
}

struct WindowTable {
    int32_t d[512];
};

const WindowTable& window() {
    static const WindowTable table = [] {
        WindowTable t{};
        for (int i = 0; i < 512; ++i) {
            t.d[i] = mp3_window_d(i);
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
    const int32_t* d = window().d;
    // X[i] = samples[newest - i]; Y[k] = sum over j of D[k + 64 j] X[k + 64 j].
    const int16_t* x = samples + position + 225;
    int64_t y[64];
    for (int k = 0; k < 64; ++k) {
        int64_t acc = 0;
        for (int j = 0; j < 8; ++j) {
            acc += static_cast<int64_t>(d[k + 64 * j]) * x[-(k + 64 * j)];
        }
        y[k] = acc;
    }
    int64_t folded[32];
    folded[0] = y[16];
    for (int a = 1; a < 16; ++a) {
        folded[a] = y[16 + a] + y[16 - a];
    }
    folded[16] = y[32] + y[0];
    for (int b = 1; b <= 15; ++b) {
        folded[16 + b] = y[48 - b] - y[48 + b];
    }
    const auto& m = coefficients().matrix;
    for (int i = 0; i < 32; ++i) {
        int64_t acc = 0;
        for (int c = 0; c < 32; ++c) {
            acc = mp3fixed::mac(acc, m[i][c], folded[c]);
        }
        out[i] = mp3fixed::round_shift(acc, kMatrixShift);
    }
}

void mp3enc_mdct_long(const int64_t in[36], int64_t out[18]) {
    const auto& c = coefficients().mdct;
    for (int k = 0; k < 18; ++k) {
        int64_t acc = 0;
        for (int n = 0; n < 36; ++n) {
            acc = mp3fixed::mac(acc, c[k][n], in[n]);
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
