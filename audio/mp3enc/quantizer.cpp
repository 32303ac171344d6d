// Quantisation and rate control: the power 3/4, the quantiser, and the per-granule global-gain search that
// fits each granule and channel into its bit target. Scale factors stay zero: the global gain alone trades
// quality against bits (ISO/IEC 11172-3 clause 2.4.3.4.7 gives the decoder's side of this rule).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "audio/mp3enc/fixed_point.h"
#include "audio/mp3enc/mp3enc_state.h"
#include "audio/mp3enc/power_table.h"

namespace {

constexpr int kMaxPart23 = 4095;
constexpr int kNoFit = 100000;
constexpr int kLargestValue = 8206;  // the largest value the escape tables code (15 + 8191)
constexpr int64_t kMidSide = 11585;  // 1 / sqrt(2) in Q14

constexpr int kScfsiBands[5] = {0, 6, 11, 16, 21};

// The largest powered value that quantises to at most 8206 at this step.
uint64_t quantiser_limit(int64_t step) {
    if (step > 0) {
        return static_cast<uint64_t>((int64_t{kLargestValue} << 46) / step);
    }
    return static_cast<uint64_t>(kLargestValue) * (uint64_t{1} << 18) * static_cast<uint64_t>(-step);
}

enum class Direction { None, Up, Down };

int search_gain(Mp3EncoderState* s, Mp3CodingRecord* r, int ch, int target) {
    int gain = s->previous_gain[ch];
    int step = s->gain_step;
    const int start = gain;
    bool gone_over = false;
    Direction direction = Direction::None;
    int bits = 0;
    for (;;) {
        r->global_gain = gain;
        bits = mp3enc_count_bits(s, r->quantised, s->powered, r);
        if (step <= 1) {
            break;
        }
        if (gone_over) {
            step /= 2;
        }
        if (bits > target) {
            if (direction == Direction::Down && !gone_over) {
                gone_over = true;
                step /= 2;
            }
            direction = Direction::Up;
            gain += step;
            if (gain > 255) {
                break;
            }
        } else if (bits < target) {
            if (direction == Direction::Up && !gone_over) {
                gone_over = true;
                step /= 2;
            }
            direction = Direction::Down;
            gain -= step;
            if (gain < 0) {
                break;
            }
        } else {
            break;
        }
    }
    s->previous_gain[ch] = r->global_gain;
    s->gain_step = ((start - gain) / 4 != 0) ? 4 : 2;
    return bits;
}

void code_channel(Mp3EncoderState* s, Mp3CodingRecord* r, int ch, int target) {
    mp3enc_reset_record(r);
    const Mp3PowerTable& table = mp3_power_table();
    uint64_t sum = 0;
    uint64_t largest = 0;
    int end = 0;
    // Lines of the subbands from the cut-off on are 0 (the filterbank leaves them so).
    const int top = std::min(kMp3GranuleLines, 18 * s->cutoff_subband);
    for (int i = top; i < kMp3GranuleLines; ++i) {
        s->powered[i] = 0;
    }
    for (int i = 0; i < top; ++i) {
        const uint64_t magnitude = static_cast<uint64_t>(std::llabs(r->lines[i]));
        sum |= magnitude;
        s->powered[i] = mp3_power(table, magnitude);
        largest = std::max(largest, s->powered[i]);
        end = (magnitude != 0) ? i + 1 : end;
    }
    s->powered_largest = largest;
    s->powered_end = (end + 1) & ~1;  // whole pairs: the Huffman regions count in pairs
    if (sum == 0) {
        return;  // silence: every value 0, gain 210, no bits
    }
    int bits = search_gain(s, r, ch, target);
    const int budget = target - r->part2_length;
    while (bits > budget && r->global_gain < 255) {
        ++r->global_gain;
        bits = mp3enc_count_bits(s, r->quantised, s->powered, r);
    }
    r->part2_3_length = bits;
}

// All factors are 0, so in MPEG-1 granule 1 reuses every band of granule 0 (scfsi 1 for all four groups).
void store_scalefactors(Mp3EncoderConfig* c, int gr, int ch) {
    Mp3EncoderState* s = c->state;
    for (int band = 0; band < 4; ++band) {
        s->scfsi[ch][band] = 0;
    }
    if (c->version != 1 || gr != 1) {
        return;
    }
    if (s->records[0][ch].block_type == 2 || s->records[1][ch].block_type == 2) {
        return;
    }
    for (int band = 0; band < 4; ++band) {
        bool equal = true;
        for (int sfb = kScfsiBands[band]; sfb < kScfsiBands[band + 1]; ++sfb) {
            equal = equal && s->records[0][ch].scalefac_l[sfb] == s->records[1][ch].scalefac_l[sfb];
        }
        if (equal) {
            s->scfsi[ch][band] = 1;
            for (int sfb = kScfsiBands[band]; sfb < kScfsiBands[band + 1]; ++sfb) {
                s->records[1][ch].scalefac_l[sfb] = -1;
            }
        }
    }
}

void to_mid_side(Mp3EncoderState* s, int gr) {
    int64_t* left = s->records[gr][0].lines;
    int64_t* right = s->records[gr][1].lines;
    for (int i = 0; i < kMp3GranuleLines; ++i) {
        const int64_t l = left[i];
        const int64_t r = right[i];
        left[i] = mp3fixed::mul_q14(l + r, kMidSide);
        right[i] = mp3fixed::mul_q14(l - r, kMidSide);
    }
}

}  // namespace

uint64_t mp3enc_pow34(uint64_t v) {
    return mp3_power(mp3_power_table(), v);
}

void mp3enc_make_steps(Mp3EncoderState* s) {
    for (int i = 0; i < 210; ++i) {
        s->steps[i] = static_cast<int64_t>(std::pow(2.0, 14 + 0.1875 * (210 - i)));
    }
    for (int i = 210; i < 330; ++i) {
        s->steps[i] = -static_cast<int64_t>(std::pow(2.0, 14 + 0.1875 * (i - 210)));
    }
}

void mp3enc_quantize_reference(const uint64_t* powered, int32_t* quantised, int count, int64_t step) {
    if (step > 0) {
        const uint64_t zero_below = static_cast<uint64_t>(int64_t{41841255288039} / step);
        const auto s = static_cast<uint64_t>(step);
        for (int i = 0; i < count; ++i) {
            const uint64_t x = powered[i];
            quantised[i] = (x < zero_below) ? 0 : static_cast<int32_t>((((x * s) >> 32) + 6642) >> 14);
        }
        return;
    }
    const auto divisor = static_cast<uint64_t>(-step);
    const uint64_t zero_below = 155871 * divisor;
    for (int i = 0; i < count; ++i) {
        const uint64_t x = powered[i];
        quantised[i] = (x < zero_below) ? 0 : static_cast<int32_t>((((x / divisor) >> 4) + 6642) >> 14);
    }
}

// Without the zero test: every value below the threshold gives 0 through the formula itself (the
// thresholds lie a little below the points where the rounded result reaches 1), so the loop has no
// data-dependent branch. The divisor steps divide by a reciprocal: floor(x / d) >> 4 is floor(x / 16d),
// which the high half of x times floor((2^64 - 1) / 16d) gives exactly or one short, and one compare mends.
void mp3enc_quantize_plain(const uint64_t* powered, int32_t* quantised, int count, int64_t step) {
    if (step > 0) {
        const auto s = static_cast<uint64_t>(step);
        for (int i = 0; i < count; ++i) {
            quantised[i] = static_cast<int32_t>((((powered[i] * s) >> 32) + 6642) >> 14);
        }
        return;
    }
    const uint64_t divisor = 16 * static_cast<uint64_t>(-step);
    const uint64_t reciprocal = ~uint64_t{0} / divisor;
    for (int i = 0; i < count; ++i) {
        const uint64_t x = powered[i];
        uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(x) * reciprocal) >> 64);
        q += (x - q * divisor >= divisor) ? 1 : 0;
        quantised[i] = static_cast<int32_t>((q + 6642) >> 14);
    }
}

#if defined(__x86_64__)
// Multiplier steps four lines at a time. The low 64 bits of x times s, shifted down by 32, are the low 32
// bits of hi32(xl sl) + xh sl + xl sh (x = xh 2^32 + xl, s likewise): three 32 x 32 bit products.
__attribute__((target("avx2"))) void quantize_multiplier_avx2(const uint64_t* powered, int32_t* quantised,
                                                              int count, uint64_t s) {
    const __m256i s_low = _mm256_set1_epi64x(static_cast<int64_t>(s & 0xFFFFFFFF));
    const __m256i s_high = _mm256_set1_epi64x(static_cast<int64_t>(s >> 32));
    const __m256i low_mask = _mm256_set1_epi64x(0xFFFFFFFF);
    const __m256i offset = _mm256_set1_epi64x(6642);
    const __m256i pack = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(powered + i));
        const __m256i low_low = _mm256_srli_epi64(_mm256_mul_epu32(x, s_low), 32);
        const __m256i high_low = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), s_low);
        const __m256i low_high = _mm256_mul_epu32(x, s_high);
        const __m256i middle =
            _mm256_and_si256(_mm256_add_epi64(_mm256_add_epi64(low_low, high_low), low_high), low_mask);
        const __m256i q = _mm256_srli_epi64(_mm256_add_epi64(middle, offset), 14);
        const __m256i packed = _mm256_permutevar8x32_epi32(q, pack);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(quantised + i), _mm256_castsi256_si128(packed));
    }
    for (; i < count; ++i) {
        quantised[i] = static_cast<int32_t>((((powered[i] * s) >> 32) + 6642) >> 14);
    }
}
#endif

bool mp3enc_quantize_fast(const uint64_t* powered, int32_t* quantised, int count, int64_t step) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && step > 0) {
        quantize_multiplier_avx2(powered, quantised, count, static_cast<uint64_t>(step));
        return true;
    }
#else
    (void)powered;
    (void)quantised;
    (void)count;
    (void)step;
#endif
    return false;
}

void mp3enc_quantize(const uint64_t* powered, int32_t* quantised, int count, int64_t step) {
    if (!mp3enc_quantize_fast(powered, quantised, count, step)) {
        mp3enc_quantize_plain(powered, quantised, count, step);
    }
}

int mp3enc_count_bits(Mp3EncoderState* s, int32_t* quantised, const uint64_t* powered, Mp3CodingRecord* r) {
    const int64_t step = s->steps[r->global_gain];
    const uint64_t limit = quantiser_limit(step);
    // The largest powered value of the granule decides whether every line fits at this gain; lines from
    // the end of the granule's powered lines on are 0 and stay 0 in `quantised`.
    uint64_t largest = 0;
    int end = kMp3GranuleLines;
    if (powered == s->powered) {
        largest = s->powered_largest;
        end = s->powered_end;
    } else {
        for (int i = 0; i < kMp3GranuleLines; ++i) {
            largest = std::max(largest, powered[i]);
        }
    }
    if (largest > limit) {
        return kNoFit;
    }
    mp3enc_quantize(powered, quantised, end, step);
    return mp3enc_count_region_bits_below(s, quantised, r, end);
}

void mp3enc_reset_record(Mp3CodingRecord* r) {
    static const int kFirstPartitionRow[4] = {6, 5, 5, 5};
    r->part2_3_length = 0;
    r->big_values = 0;
    r->count1 = 0;
    r->global_gain = kMp3NoGain;
    r->scalefac_compress = 0;
    r->table_select[0] = r->table_select[1] = r->table_select[2] = 0;
    r->region0_count = r->region1_count = 0;
    r->preflag = r->scalefac_scale = r->count1table_select = 0;
    r->part2_length = 0;
    r->long_band_limit = 21;
    r->short_band_start = 12;
    r->partition_row = kFirstPartitionRow;
    for (int& value : r->slen) {
        value = 0;
    }
    for (int& value : r->scalefac_l) {
        value = 0;
    }
    for (auto& band : r->scalefac_s) {
        band[0] = band[1] = band[2] = 0;
    }
    for (int32_t& value : r->quantised) {
        value = 0;
    }
}

void mp3enc_iteration_loop(Mp3EncoderConfig* c, const double ms_ratio[2]) {
    (void)ms_ratio;  // fixed at 0.5: no bits move between mid and side
    Mp3EncoderState* s = c->state;
    const int frame_bits = mp3enc_frame_bits(c);
    const int mean_bits = (frame_bits - 8 * s->side_info_length) / s->granules;
    mp3enc_reservoir_begin(c, frame_bits);
    for (int gr = 0; gr < s->granules; ++gr) {
        int target = 0;
        int extra = 0;
        mp3enc_reservoir_max_bits(c, mean_bits, &target, &extra);
        const int maximum = std::min(target + extra, kMaxPart23);
        int targets[2];
        for (int ch = 0; ch < s->output_channels; ++ch) {
            targets[ch] = std::min(target / s->output_channels, kMaxPart23);
        }
        if (s->ms_flag == 2) {
            to_mid_side(s, gr);
            const int sum = targets[0] + targets[1];
            if (sum > maximum) {
                const int mid = maximum * targets[0] / sum;
                const int side = maximum * targets[1] / sum;
                targets[0] = mid;
                targets[1] = side;
            }
        }
        for (int ch = 0; ch < s->output_channels; ++ch) {
            Mp3CodingRecord* r = &s->records[gr][ch];
            code_channel(s, r, ch, targets[ch]);
            store_scalefactors(c, gr, ch);
            mp3enc_reservoir_adjust(s, r, mean_bits);
        }
    }
    mp3enc_reservoir_end(s, mean_bits);
}
