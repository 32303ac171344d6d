// Huffman coding: our code books against the decoder library's, table choice, and the rule that the counted
// bits are exactly the bits written (part2_3_length must match the stream).
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "audio/mp3enc/huffman_tables.h"
#include "audio/mp3enc/mp3enc.h"
#include "audio/mp3enc/mp3enc_state.h"

#if TLX_HAVE_MAD
// libmad exports its decode trees as data. Each 16-bit entry: bit 0 final; for a final pair entry bits 1-3
// the code bits used in this step, 4-7 x, 8-11 y; for a final quad entry bits 4-7 v, w, x, y; otherwise bits
// 1-3 the next step's width and bits 4-15 the offset of the next step.
extern "C" {
// The arrays below are read through this struct, so its field order and widths have to agree with
// the library's own.
struct MadPairTable {
    const uint16_t* table;
    uint16_t linbits;
    uint16_t startbits;
};
extern const MadPairTable mad_huff_pair_table[32];
extern const uint16_t* const mad_huff_quad_table[2];
}
#endif

namespace {

// A code sits right-aligned in its word, so the length is needed to tell 01 from 001: both have
// the value 1.
struct Code {
    uint32_t code;
    int length;
};

#if TLX_HAVE_MAD
// Recurses through one decode tree and records the full code of each symbol it reaches. The node
// at `base` has 2^width entries, indexed by the next `width` bits of the stream; `prefix` holds
// the bits already used on the way there.
void walk_tree(const uint16_t* t, int base, int width, uint32_t prefix, int prefix_length, bool quad,
               std::map<int, Code>* found) {
    for (int v = 0; v < (1 << width); ++v) {
        const uint16_t e = t[base + v];
        if (e & 1) {
            const int used = (e >> 1) & 7;
            // A code shorter than the step fills several neighbouring entries, and only the top
            // `used` bits of v belong to it. With width 4, used 2 and v = 0111, the code bits are
            // 01; behind the prefix 101 that makes 10101.
            const uint32_t code = (prefix << used) | static_cast<uint32_t>(v >> (width - used));
            int symbol;
            if (quad) {
                const int bits = (e >> 4) & 15;  // v in bit 0 ... y in bit 3
                // Mirrors the four flags so that v becomes the highest bit, the order in which our
                // quad tables are indexed: 0001 (v alone) gives 8, 0010 (w alone) gives 4.
                symbol = ((bits & 1) << 3) | ((bits & 2) << 1) | ((bits & 4) >> 1) | ((bits & 8) >> 3);
            } else {
                symbol = ((e >> 4) & 15) * 16 + ((e >> 8) & 15);
            }
            // The neighbouring entries of a short code yield the same code and length, so it does
            // no harm that emplace keeps the first.
            found->emplace(symbol, Code{code, prefix_length + used});
        } else {
            // The offset counts from the start of the table, not from this node, so t is handed on
            // unchanged.
            walk_tree(t, e >> 4, (e >> 1) & 7, (prefix << width) | static_cast<uint32_t>(v),
                      prefix_length + width, quad, found);
        }
    }
}
#endif

TEST(Mp3Huffman, CodeBooksMatchTheDecoderLibrary) {
#if TLX_HAVE_MAD
    for (int t = 1; t < 32; ++t) {
        const Mp3HuffmanTable& ours = kMp3HuffmanTables[t];
        if (ours.codes == nullptr) {
            continue;
        }
        EXPECT_EQ(ours.linbits, mad_huff_pair_table[t].linbits) << t;
        std::map<int, Code> theirs;
        // The width of the first step differs by pair table and comes from startbits; the quad
        // trees below start with 4 bits.
        walk_tree(mad_huff_pair_table[t].table, 0, mad_huff_pair_table[t].startbits, 0, 0, false, &theirs);
        for (int x = 0; x < ours.size; ++x) {
            for (int y = 0; y < ours.size; ++y) {
                // The map's key uses 16 as its stride whatever the size of our table. at() throws
                // for a symbol the tree lacks, so a gap fails the test instead of comparing
                // against an empty code.
                const Code& c = theirs.at(x * 16 + y);
                EXPECT_EQ(ours.codes[x * ours.size + y], c.code) << "table " << t << " " << x << "," << y;
                EXPECT_EQ(ours.lengths[x * ours.size + y], c.length) << "table " << t << " " << x << "," << y;
            }
        }
    }
    for (int q = 0; q < 2; ++q) {
        std::map<int, Code> theirs;
        walk_tree(mad_huff_quad_table[q], 0, 4, 0, 0, true, &theirs);
        for (int p = 0; p < 16; ++p) {
            EXPECT_EQ(kMp3QuadTables[q].codes[p], theirs.at(p).code) << q << " " << p;
            EXPECT_EQ(kMp3QuadTables[q].lengths[p], theirs.at(p).length) << q << " " << p;
        }
    }
#else
    GTEST_SKIP() << "libmad is not part of this build";
#endif
}

// Compares each pair of codes in a book and adds up 2^-length. A prefix-free book whose sum is 1
// leaves no bit pattern unused: lengths 1, 2, 3, 3 give 0.5 + 0.25 + 0.125 + 0.125.
TEST(Mp3Huffman, CodeBooksArePrefixFreeAndComplete) {
    for (int t = 1; t < 32; ++t) {
        const Mp3HuffmanTable& table = kMp3HuffmanTables[t];
        if (table.codes == nullptr) {
            continue;
        }
        const int n = table.size * table.size;
        double kraft = 0;
        for (int i = 0; i < n; ++i) {
            kraft += std::ldexp(1.0, -table.lengths[i]);
            for (int j = 0; j < n; ++j) {
                // Skipping shorter codes keeps the shift below from going negative; that pair is
                // compared when i and j change places. Equal lengths shift by 0, so two identical
                // codes are caught as well.
                if (i == j || table.lengths[j] < table.lengths[i]) {
                    continue;
                }
                const uint32_t prefix = table.codes[j] >> (table.lengths[j] - table.lengths[i]);
                ASSERT_NE(prefix, table.codes[i]) << "table " << t << ": code " << i << " prefixes " << j;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0) << t;
    }
}

class Mp3HuffmanCoding : public ::testing::Test {
  protected:
    void SetUp() override {
        m_config = mp3enc_create(44100, 1, 128);
        ASSERT_NE(m_config, nullptr);
        // Built before each test body, since the tests read region_table without filling it
        // themselves.
        mp3enc_make_region_table(m_config->state);
    }
    void TearDown() override { mp3enc_release(m_config); }

    Mp3EncoderState* state() { return m_config->state; }

    Mp3EncoderConfig* m_config = nullptr;
};

TEST_F(Mp3HuffmanCoding, ChoosesTablesByLargestValue) {
    struct Case {
        std::vector<int32_t> values;
        std::vector<int> allowed;  // table indices the choice may give
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0}},
        {{1, 0, 1, 1}, {1}},  // 1 stays with table 1 even when 2 or 3 were as short
        {{2, 0, 1, 0}, {2, 3}},
        {{3, 3, 0, 1}, {5, 6}},
        {{4, 5, 0, 0}, {7, 8, 9}},
        {{6, 7, 1, 0}, {10, 11, 12}},
        {{15, 8, 0, 0}, {13, 14, 15}},
        {{16, 0, 0, 0}, {16, 24}},
        {{15 + 255, 3, 0, 0}, {21, 28}},
        {{8206, 1, 0, 0}, {23, 31}},
    };
    for (const Case& c : cases) {
        int bits = 0;
        // Values from 15 up are coded as 15 plus extra bits, which sets the limits in the list: 15
        // + 255 needs 8 extra bits, and 8206 = 15 + 8191 needs 13.
        const int t = mp3enc_choose_table(c.values.data(), c.values.data() + c.values.size(), &bits);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), t), c.allowed.end())
            << c.values[0] << " -> " << t;
        EXPECT_EQ(bits == 0, t == 0);
    }
    std::vector<int32_t> too_big = {8207, 0};
    int bits = 0;
    // 8207 is one beyond what 13 extra bits can hold. The refusal shows in both results: the index
    // is -1 and the bit count is a large fixed cost.
    EXPECT_EQ(mp3enc_choose_table(too_big.data(), too_big.data() + 2, &bits), -1);
    EXPECT_EQ(bits, 100000);
}

TEST_F(Mp3HuffmanCoding, RegionTableEntries) {
    // The pair for n big values lies at n - 2 and n - 1, and each entry is a band count less one.
    // For n = 576 the entries 6 and 7 mean 7 + 8 = 15 bands, which leaves 7 of the 22 to the last
    // region.
    const uint8_t* regions = state()->region_table;
    EXPECT_EQ(regions[0], 0);  // n = 2
    EXPECT_EQ(regions[1], 0);
    EXPECT_EQ(regions[574], 6);  // n = 576: all 22 bands
    EXPECT_EQ(regions[575], 7);
    for (int n = 2; n <= 576; n += 2) {
        // Region 0 and region 1 never reach beyond the 22 long bands.
        ASSERT_LE(regions[n - 2] + regions[n - 1] + 2, 22) << n;
    }
}

TEST_F(Mp3HuffmanCoding, CountedBitsAreTheBitsWritten) {
    // The fixed seed and the plain remainders, in place of library distributions, make the trials
    // the same on each machine.
    std::mt19937 random(11);
    Mp3EncoderState* s = state();
    Mp3CodingRecord* r = &s->records[0][0];
    for (int trial = 0; trial < 200; ++trial) {
        mp3enc_reset_record(r);
        // Decaying spectra of every size class: a few large values, then small ones, then zeros.
        const int largest = std::vector<int>{1, 2, 3, 5, 7, 15, 16, 40, 300, 8206}[trial % 10];
        const int end = 8 + static_cast<int>(random() % 569);
        for (int i = 0; i < kMp3GranuleLines; ++i) {
            int v = 0;
            if (i < end) {
                const int limit = std::max(1, largest * (end - i) / end);
                v = static_cast<int>(random() % static_cast<unsigned>(limit + 1));
            }
            r->quantised[i] = v;
            // quantised keeps magnitudes only; the sign is found in lines alone.
            r->lines[i] = (random() & 1) ? -int64_t{v} : int64_t{v};
        }
        const int bits = mp3enc_count_region_bits(s, r->quantised, r);
        // The spectrum splits into pairs below big_values, groups of four from there to count1,
        // and zeros above, so the two borders must fall on whole pairs and whole quads.
        ASSERT_EQ(r->big_values % 2, 0);
        ASSERT_EQ((r->count1 - r->big_values) % 4, 0);
        for (int i = r->count1; i < kMp3GranuleLines; ++i) {
            ASSERT_EQ(r->quantised[i], 0);
        }
        for (int& index : r->table_select) {
            // The choice may give 14, and the writer is handed 16 in its place; the bits counted
            // before the swap must still match.
            if (index == 14) {
                index = 16;
            }
        }
        // Puts the bit writer back at its start, so that total_bits holds this trial's bits alone
        // and the output of earlier trials does not pile up in the ring.
        s->byte_index = -1;
        s->bit_index = 0;
        s->total_bits = 0;
        s->ring_read = s->ring_write = 0;
        mp3enc_write_huffman(s, r);
        ASSERT_EQ(s->total_bits, bits) << "trial " << trial << " largest " << largest;
    }
}

}  // namespace
