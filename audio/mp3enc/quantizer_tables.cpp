// The power 3/4 of the quantiser (ISO/IEC 11172-3, clause 2.4.3.4.7: the decoder raises values to 4/3, so
// the encoder quantises |xr|^(3/4)) as chords of 2^22 x v^(3/4) through the end points of each range of
// magnitudes [4^r, 4^(r + 1)) (range 0 starts at 1), slope and intercept truncated toward zero:
//   slope = 2^22 x (b^(3/4) - a^(3/4)) / (b - a), intercept = 2^22 x a^(3/4) - slope x a.
// A test recomputes every line from this formula.
#include "audio/mp3enc/quantizer_tables.h"

const Mp3PowerLine kMp3PowerLines[kMp3PowerLineCount] = {
    {0x2701a6, 0x18fe59},      // 2556326, 1637977: below 4
    {0x1b94eb, 0x46b144},      // 1807595, 4632900
    {0x1380d3, 0xc7f2cc},      // 1278163, 13103820
    {0xdca75, 0x2358a22},      // 903797, 37063202
    {0x9c069, 0x63f9666},      // 639081, 104830566
    {0x6e53a, 0x11ac5111},     // 451898, 296505617
    {0x4e034, 0x31fcb332},     // 319540, 838644530
    {0x3729d, 0x8d62888a},     // 225949, 2372044938
    {0x2701a, 0x18fe59995},    // 159770, 6709156245
    {0x1b94e, 0x46b144454},    // 112974, 18976359508
    {0x1380d, 0xc7f2cccab},    // 79885, 53673249963
    {0xdca7, 0x2358a222a6},    // 56487, 151810876070: 2^22 to below 2^24
    {0x9c06, 0x63f966655d},    // 39942, 429385999709
    {0x6e53, 0x11ac5111534},   // 28243, 1214487008564
    {0x4e03, 0x31fcb332aec},   // 19971, 3435087997676
    {0x3729, 0x8d62888a9a5},   // 14121, 9715896068517: 2^30 to below 2^32
    {0x2701, 0x18fe59995760},  // 9985, 27480703981408: 2^32 to below 2^34
    {0x1b94, 0x46b144454d28},  // 7060, 77727168548136: 2^34 to below 2^36
};
