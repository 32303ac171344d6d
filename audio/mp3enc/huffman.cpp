// Huffman coding of quantised granules: counting bits with table choice (which drives the gain search), and
// writing the big-values and count1 regions (ISO/IEC 11172-3 clause 2.4.2.7, Huffman data).
#include <algorithm>

#include "audio/mp3enc/huffman_tables.h"
#include "audio/mp3enc/mp3enc_state.h"

namespace {

constexpr int kNoFit = 100000;
constexpr int kLargestValue = 8206;
constexpr int kEscapeBookA = 16;  // code book of tables 16 to 23
constexpr int kEscapeBookB = 24;  // code book of tables 24 to 31

// Region subdivision (region0_count, region1_count) by the number of long bands up to big_values.
constexpr int kSubdivision[23][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1},
                                     {1, 2}, {2, 2}, {2, 3}, {2, 3}, {3, 4}, {3, 4}, {3, 4}, {4, 5},
                                     {4, 5}, {4, 6}, {5, 6}, {5, 6}, {5, 7}, {6, 7}, {6, 7}};

// Code lengths with one sign bit for every non-zero value folded in, so counting a pair is one load.
// Position 14 holds table 16 with one linbit for each value of 15, to weigh it against tables 13 and 15.
// For one pass over a region, the lengths of every candidate table of a group side by side in 16-bit
// fields (a region of 288 pairs sums to at most 288 x 21 bits, so no field runs into the next): groups
// 2-3, 5-6, 7-9, 10-12 and 13-15 (13, 14, 15), and for the escape tables the two code books (16 and 24)
// with the number of escaped values in the third field.
constexpr int kGroupFirsts[5] = {2, 5, 7, 10, 13};
struct CountingTables {
    uint8_t pair[32][256] = {};
    uint8_t quad[2][16] = {};
    uint64_t group[5][256] = {};
    uint64_t escape[256] = {};
};

const CountingTables& counting() {
    static const CountingTables tables = [] {
        CountingTables t{};
        for (int index = 1; index < 32; ++index) {
            const int book = (index == 14 || (index >= 16 && index < 24)) ? kEscapeBookA
                             : (index >= 24)                              ? kEscapeBookB
                                                                          : index;
            const Mp3HuffmanTable& table = kMp3HuffmanTables[book];
            if (table.codes == nullptr) {
                continue;
            }
            for (int x = 0; x < table.size; ++x) {
                for (int y = 0; y < table.size; ++y) {
                    int length = table.lengths[x * table.size + y] + (x != 0) + (y != 0);
                    if (index == 14) {
                        length += (x == 15) + (y == 15);
                    }
                    t.pair[index][x * table.size + y] = static_cast<uint8_t>(length);
                }
            }
        }
        for (int g = 0; g < 5; ++g) {
            const int first = kGroupFirsts[g];
            const int members = (first == 2 || first == 5) ? 2 : 3;
            for (int at = 0; at < 256; ++at) {
                for (int m = 0; m < members; ++m) {
                    t.group[g][at] |= uint64_t{t.pair[first + m][at]} << (16 * m);
                }
            }
        }
        for (int x = 0; x < 16; ++x) {
            for (int y = 0; y < 16; ++y) {
                const int at = x * 16 + y;
                t.escape[at] = uint64_t{t.pair[16][at]} | (uint64_t{t.pair[24][at]} << 16) |
                               (uint64_t((x == 15) + (y == 15)) << 32);
            }
        }
        for (int q = 0; q < 2; ++q) {
            for (int p = 0; p < 16; ++p) {
                t.quad[q][p] = static_cast<uint8_t>(kMp3QuadTables[q].lengths[p] + __builtin_popcount(p));
            }
        }
        return t;
    }();
    return tables;
}

int table_size(int index) {
    if (index == 14 || index >= 16) {
        return 16;
    }
    return kMp3HuffmanTables[index].size;
}

// Bits of a region with table `index` (1 to 15, values within the table's size).
int count_small(int index, const int32_t* begin, const int32_t* end) {
    const uint8_t* lengths = counting().pair[index];
    const int size = table_size(index);
    int bits = 0;
    for (const int32_t* q = begin; q < end; q += 2) {
        bits += lengths[q[0] * size + q[1]];
    }
    return bits;
}

// The three 16-bit fields of a group's or the escape tables' sums over a region, in one pass.
uint64_t count_group(const uint64_t* lengths, int size, const int32_t* begin, const int32_t* end) {
    uint64_t sums = 0;
    for (const int32_t* q = begin; q < end; q += 2) {
        sums += lengths[q[0] * size + q[1]];
    }
    return sums;
}

uint64_t count_escapes(const uint64_t* lengths, const int32_t* begin, const int32_t* end) {
    uint64_t sums = 0;
    for (const int32_t* q = begin; q < end; q += 2) {
        sums += lengths[std::min(q[0], 15) * 16 + std::min(q[1], 15)];
    }
    return sums;
}

int field(uint64_t sums, int index) {
    return static_cast<int>((sums >> (16 * index)) & 0xFFFF);
}

int choose_escape(int largest, const int32_t* begin, const int32_t* end, int* bits) {
    const int extension = largest - 15;
    int second = 31;
    for (int index = 24; index < 32; ++index) {
        if ((1 << kMp3HuffmanTables[index].linbits) - 1 >= extension) {
            second = index;
            break;
        }
    }
    int first = 23;
    for (int index = second - 8; index < 24; ++index) {
        if ((1 << kMp3HuffmanTables[index].linbits) - 1 >= extension) {
            first = index;
            break;
        }
    }
    // Tables 16 to 23 share one code book and 24 to 31 the other; they differ in linbits per escape.
    const uint64_t sums = count_escapes(counting().escape, begin, end);
    const int escapes = static_cast<int>(sums >> 32);
    const int bits_first = field(sums, 0) + escapes * kMp3HuffmanTables[first].linbits;
    const int bits_second = field(sums, 1) + escapes * kMp3HuffmanTables[second].linbits;
    if (bits_second < bits_first) {
        *bits += bits_second;
        return second;
    }
    *bits += bits_first;
    return first;
}

}  // namespace

int mp3enc_choose_table(const int32_t* begin, const int32_t* end, int* bits) {
    int largest = 0;
    for (const int32_t* q = begin; q < end; ++q) {
        largest = std::max(largest, *q);
    }
    if (largest == 0) {
        return 0;
    }
    if (largest > 15) {
        if (largest > kLargestValue) {
            *bits = kNoFit;
            return -1;
        }
        return choose_escape(largest, begin, end, bits);
    }
    if (largest == 1) {
        *bits += count_small(1, begin, end);
        return 1;
    }
    if (largest <= 3) {
        const int group = (largest == 2) ? 0 : 1;
        const int first = kGroupFirsts[group];
        const uint64_t sums = count_group(counting().group[group], table_size(first), begin, end);
        const int a = field(sums, 0);
        const int b = field(sums, 1);
        if (b < a) {
            *bits += b;
            return first + 1;
        }
        *bits += a;
        return first;
    }
    const int group = (largest <= 5) ? 2 : (largest <= 7) ? 3 : 4;
    const int first = kGroupFirsts[group];
    const uint64_t sums = count_group(counting().group[group], table_size(first), begin, end);
    const int a = field(sums, 0);
    const int b = field(sums, 1);
    const int c = field(sums, 2);
    if (c < a && c < b) {
        *bits += c;
        return first + 2;
    }
    if (b < a) {
        *bits += b;
        return first + 1;
    }
    *bits += a;
    return first;
}

void mp3enc_make_region_table(Mp3EncoderState* s) {
    const int* bands = s->long_bands;
    for (int n = 2; n <= kMp3GranuleLines; n += 2) {
        int k = 1;
        while (k < 22 && bands[k] < n) {
            ++k;
        }
        int r0 = kSubdivision[k][0];
        while (r0 >= 0 && bands[r0 + 1] > n) {
            --r0;
        }
        if (r0 < 0) {
            r0 = kSubdivision[k][0];
        }
        int r1 = kSubdivision[k][1];
        while (r1 >= 0 && bands[r0 + r1 + 2] > n) {
            --r1;
        }
        if (r1 < 0) {
            r1 = kSubdivision[k][1];
        }
        s->region_table[n - 2] = static_cast<uint8_t>(r0);
        s->region_table[n - 1] = static_cast<uint8_t>(r1);
    }
}

int mp3enc_region_end(const Mp3EncoderState* s, const Mp3CodingRecord* r, int region) {
    int end = r->big_values;
    if (region == 0) {
        end = s->long_bands[r->region0_count + 1];
    } else if (region == 1) {
        end = s->long_bands[r->region0_count + r->region1_count + 2];
    }
    return std::min(end, r->big_values);
}

int mp3enc_count_region_bits(const Mp3EncoderState* s, const int32_t* q, Mp3CodingRecord* r) {
    return mp3enc_count_region_bits_below(s, q, r, kMp3GranuleLines);
}

int mp3enc_count_region_bits_below(const Mp3EncoderState* s, const int32_t* q, Mp3CodingRecord* r, int end) {
    const CountingTables& tables = counting();
    int i = end;
    while (i > 1 && q[i - 1] == 0 && q[i - 2] == 0) {
        i -= 2;
    }
    r->count1 = i;
    int sum_a = 0;
    int sum_b = 0;
    while (i >= 4 && q[i - 4] <= 1 && q[i - 3] <= 1 && q[i - 2] <= 1 && q[i - 1] <= 1) {
        const int p = 8 * q[i - 4] + 4 * q[i - 3] + 2 * q[i - 2] + q[i - 1];
        sum_a += tables.quad[0][p];
        sum_b += tables.quad[1][p];
        i -= 4;
    }
    int bits = sum_a;
    r->count1table_select = 0;
    if (sum_b < sum_a) {
        bits = sum_b;
        r->count1table_select = 1;
    }
    r->big_values = i;
    r->table_select[0] = r->table_select[1] = r->table_select[2] = 0;
    r->region0_count = r->region1_count = 0;
    if (i == 0) {
        return bits;
    }
    r->region0_count = s->region_table[i - 2];
    r->region1_count = s->region_table[i - 1];
    int a = s->long_bands[r->region0_count + 1];
    int b = s->long_bands[r->region0_count + r->region1_count + 2];
    if (b < i) {
        r->table_select[2] = mp3enc_choose_table(q + b, q + i, &bits);
    }
    a = std::min(a, i);
    b = std::min(b, i);
    if (a > 0) {
        r->table_select[0] = mp3enc_choose_table(q, q + a, &bits);
    }
    if (a < b) {
        r->table_select[1] = mp3enc_choose_table(q + a, q + b, &bits);
    }
    return bits;
}

namespace {

// Gathers code words into 32-bit writes: far fewer calls of the bit writer, the same bits in order.
class WordGatherer {
  public:
    explicit WordGatherer(Mp3EncoderState* state) : m_state(state) {}
    ~WordGatherer() {
        if (m_count > 0) {
            mp3enc_put_bits(m_state, static_cast<uint32_t>(m_bits & ((uint64_t{1} << m_count) - 1)), m_count);
        }
    }
    WordGatherer(const WordGatherer&) = delete;
    WordGatherer& operator=(const WordGatherer&) = delete;

    // Up to 32 bits; fewer than 32 wait at any time, so the shift keeps every waiting bit.
    void put(uint64_t bits, int count) {
        m_bits = (m_bits << count) | bits;
        m_count += count;
        if (m_count >= 32) {
            m_count -= 32;
            mp3enc_put_bits(m_state, static_cast<uint32_t>(m_bits >> m_count), 32);
        }
    }

  private:
    Mp3EncoderState* m_state;
    uint64_t m_bits = 0;
    int m_count = 0;
};

}  // namespace

void mp3enc_write_huffman(Mp3EncoderState* s, const Mp3CodingRecord* r) {
    WordGatherer out(s);
    const int64_t* lines = r->lines;
    const int32_t* q = r->quantised;
    int start = 0;
    for (int region = 0; region < 3; ++region) {
        const int end = mp3enc_region_end(s, r, region);
        const int index = r->table_select[region];
        if (index == 0 || end <= start) {
            start = std::max(start, end);
            continue;
        }
        const int book = (index >= 24) ? kEscapeBookB : (index >= 16) ? kEscapeBookA : index;
        const Mp3HuffmanTable& table = kMp3HuffmanTables[book];
        const int linbits = kMp3HuffmanTables[index].linbits;
        if (index < 16) {
            // At most 19 bits of code and two sign bits; the signs go in without a branch.
            for (int i = start; i < end; i += 2) {
                const int at = q[i] * table.size + q[i + 1];
                const uint64_t x_sign = q[i] != 0 ? 1 : 0;
                const uint64_t y_sign = q[i + 1] != 0 ? 1 : 0;
                uint64_t bits = table.codes[at];
                bits = (bits << x_sign) | (x_sign & (static_cast<uint64_t>(lines[i]) >> 63));
                bits = (bits << y_sign) | (y_sign & (static_cast<uint64_t>(lines[i + 1]) >> 63));
                out.put(bits, table.lengths[at] + static_cast<int>(x_sign + y_sign));
            }
            start = end;
            continue;
        }
        for (int i = start; i < end; i += 2) {
            int x = q[i];
            int y = q[i + 1];
            uint32_t ext_x = 0;
            uint32_t ext_y = 0;
            if (index >= 16) {
                if (x > 14) {
                    ext_x = static_cast<uint32_t>(x - 15);
                    x = 15;
                }
                if (y > 14) {
                    ext_y = static_cast<uint32_t>(y - 15);
                    y = 15;
                }
            }
            const int at = x * table.size + y;
            // Code word, then linbits and sign of x, then of y, gathered into as few writes as fit.
            uint64_t bits = table.codes[at];
            int count = table.lengths[at];
            if (index >= 16 && x == 15) {
                bits = (bits << linbits) | ext_x;
                count += linbits;
            }
            if (x != 0) {
                bits = (bits << 1) | (lines[i] < 0 ? 1u : 0u);
                ++count;
            }
            if (index >= 16 && y == 15) {
                bits = (bits << linbits) | ext_y;
                count += linbits;
            }
            if (y != 0) {
                bits = (bits << 1) | (lines[i + 1] < 0 ? 1u : 0u);
                ++count;
            }
            // At most 19 + 2 x (13 + 1) = 47 bits: two writes of up to 31.
            if (count > 31) {
                out.put(bits >> 31, count - 31);
                count = 31;
            }
            out.put(bits & ((uint64_t{1} << count) - 1), count);
        }
        start = end;
    }
    const Mp3QuadTable& quad = kMp3QuadTables[r->count1table_select];
    for (int i = r->big_values; i < r->count1; i += 4) {
        const int p = 8 * q[i] + 4 * q[i + 1] + 2 * q[i + 2] + q[i + 3];
        uint64_t code = quad.codes[p];
        int length = quad.lengths[p];
        for (int k = 0; k < 4; ++k) {
            const uint64_t signed_value = q[i + k] != 0 ? 1 : 0;
            code = (code << signed_value) | (signed_value & (static_cast<uint64_t>(lines[i + k]) >> 63));
            length += static_cast<int>(signed_value);
        }
        out.put(code, length);
    }
}
