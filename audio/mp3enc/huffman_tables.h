#pragma once
// Layer III Huffman code books (ISO/IEC 11172-3, Annex B, Table B.7), as written by the encoder.
#include <cstdint>

struct Mp3HuffmanTable {
    const uint16_t* codes = nullptr;   // code word of (x, y) at x * size + y, without sign bits
    const uint8_t* lengths = nullptr;  // its length in bits, without sign bits
    int size = 0;                      // values per dimension: 2, 3, 4, 6, 8 or 16
    int linbits = 0;                   // extension bits of tables 16 to 31
};

struct Mp3QuadTable {
    const uint16_t* codes = nullptr;  // indexed by p = 8v + 4w + 2x + y, without sign bits
    const uint8_t* lengths = nullptr;
};

// Indexed by table_select; entries 0, 4 and 14 have no codes.
extern const Mp3HuffmanTable kMp3HuffmanTables[32];
// Count1 tables A (count1table_select 0) and B (1).
extern const Mp3QuadTable kMp3QuadTables[2];
