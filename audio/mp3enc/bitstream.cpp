// Bitstream assembly: frame headers and side information wait in a ring until the main data reaches their
// frame start, where they are spliced in; main data of a frame may begin in earlier frames (the reservoir,
// reached by main_data_begin). Unused reservoir space is filled with a fixed text and alternating bits.
#include <algorithm>
#include <cstring>

#include "audio/mp3enc/mp3enc_state.h"

namespace {

constexpr int kTotalBitsWrap = 1000000000;
constexpr uint8_t kFillerLetters[4] = {0x4C, 0x41, 0x4D, 0x45};
constexpr char kFillerVersion[] = "3.93.1";

// Writes bits into a ring entry's bytes, most significant first.
struct EntryWriter {
    uint8_t* bytes;
    int position = 0;

    void put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if ((value >> i) & 1) {
                bytes[position / 8] |= static_cast<uint8_t>(0x80 >> (position % 8));
            }
            ++position;
        }
    }
};

void write_header(const Mp3EncoderConfig* c, EntryWriter* w) {
    const Mp3EncoderState* s = c->state;
    w->put(c->output_rate < 16000 ? 0xFFE : 0xFFF, 12);
    w->put(static_cast<uint32_t>(c->version), 1);
    w->put(1, 2);  // Layer III
    w->put(1, 1);  // no CRC
    w->put(static_cast<uint32_t>(s->bit_rate_index), 4);
    w->put(static_cast<uint32_t>(s->sample_rate_index), 2);
    w->put(static_cast<uint32_t>(s->padding), 1);
    w->put(0, 1);  // private
    w->put(static_cast<uint32_t>(c->mode), 2);
    w->put(s->ms_flag == 2 ? 2 : 0, 2);
    w->put(0, 1);  // copyright
    w->put(1, 1);  // original
    w->put(0, 2);  // emphasis
}

void write_granule_fields(const Mp3EncoderConfig* c, const Mp3CodingRecord& r, EntryWriter* w) {
    w->put(static_cast<uint32_t>(r.part2_3_length), 12);
    w->put(static_cast<uint32_t>(r.big_values / 2), 9);
    w->put(static_cast<uint32_t>(r.global_gain), 8);
    w->put(static_cast<uint32_t>(r.scalefac_compress), c->version == 1 ? 4 : 9);
    w->put(0, 1);  // window_switching_flag: long blocks only
    for (int region = 0; region < 3; ++region) {
        w->put(static_cast<uint32_t>(r.table_select[region]), 5);
    }
    w->put(static_cast<uint32_t>(r.region0_count), 4);
    w->put(static_cast<uint32_t>(r.region1_count), 3);
    if (c->version == 1) {
        w->put(static_cast<uint32_t>(r.preflag), 1);
    }
    w->put(static_cast<uint32_t>(r.scalefac_scale), 1);
    w->put(static_cast<uint32_t>(r.count1table_select), 1);
}

void write_side_info(const Mp3EncoderConfig* c, Mp3HeaderEntry* entry) {
    const Mp3EncoderState* s = c->state;
    std::memset(entry->bytes, 0, sizeof(entry->bytes));
    entry->length = s->side_info_length;
    EntryWriter w{entry->bytes};
    write_header(c, &w);
    const int channels = s->output_channels;
    if (c->version == 1) {
        w.put(static_cast<uint32_t>(s->main_data_begin), 9);
        w.put(0, channels == 2 ? 3 : 5);
        for (int ch = 0; ch < channels; ++ch) {
            for (int band = 0; band < 4; ++band) {
                w.put(static_cast<uint32_t>(s->scfsi[ch][band]), 1);
            }
        }
    } else {
        w.put(static_cast<uint32_t>(s->main_data_begin), 8);
        w.put(0, channels == 2 ? 2 : 1);
    }
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < channels; ++ch) {
            write_granule_fields(c, s->records[gr][ch], &w);
        }
    }
}

}  // namespace

void mp3enc_init_bitstream(Mp3EncoderState* s) {
    s->byte_index = -1;
    s->bit_index = 0;
    s->total_bits = 0;
    s->ring_write = 0;
    s->ring_read = 0;
    s->ring[0].write_time = 0;
    s->filler_toggle = 0;
}

namespace {

// Bit by bit through the bytes, splicing a waiting header in where a new byte starts at its time.
void put_bits_slowly(Mp3EncoderState* s, uint32_t value, int count) {
    while (count > 0) {
        if (s->bit_index == 0) {
            s->bit_index = 8;
            ++s->byte_index;
            Mp3HeaderEntry& entry = s->ring[s->ring_read];
            if (s->ring_read != s->ring_write && entry.write_time == s->total_bits) {
                if (s->byte_index + entry.length < kMp3BitBufferBytes) {
                    std::memcpy(s->bits + s->byte_index, entry.bytes, static_cast<size_t>(entry.length));
                }
                s->byte_index += entry.length;
                s->total_bits += 8 * entry.length;
                s->ring_read = (s->ring_read + 1) % kMp3RingSize;
            }
            if (s->byte_index >= kMp3BitBufferBytes) {
                // Only a caller that never takes its bytes gets here; keep memory safe, lose the stream.
                s->byte_index = kMp3BitBufferBytes - 1;
            }
            s->bits[s->byte_index] = 0;
        }
        const int k = std::min(count, s->bit_index);
        const uint32_t part = (value >> (count - k)) & ((1u << k) - 1);
        s->bits[s->byte_index] |= static_cast<uint8_t>(part << (s->bit_index - k));
        s->bit_index -= k;
        s->total_bits += k;
        count -= k;
    }
}

}  // namespace

// Where no header can fall inside the write (no waiting header's time lies within the next `count` bits)
// and eight bytes of room remain, the bits go into the current byte and the ones after it with one 64-bit
// store; the bytes past the new end are zeroed, as a new byte is before its first bit.
void mp3enc_put_bits(Mp3EncoderState* s, uint32_t value, int count) {
    if (count <= 0) {
        return;
    }
    const int start = (s->bit_index == 0) ? s->byte_index + 1 : s->byte_index;
    const bool header_waits = s->ring_read != s->ring_write;
    const int64_t until_header =
        header_waits ? int64_t{s->ring[s->ring_read].write_time} - s->total_bits : int64_t{-1};
    if ((until_header >= 0 && until_header < count) || start + 8 > kMp3BitBufferBytes || count > 32) {
        put_bits_slowly(s, value, count);
        return;
    }
    const int used = (s->bit_index == 0) ? 0 : 8 - s->bit_index;
    const uint64_t bits = uint64_t{value} & ((uint64_t{1} << count) - 1);
    uint64_t word = (used == 0) ? 0 : uint64_t{s->bits[start]} << 56;
    word |= bits << (64 - used - count);
    word = __builtin_bswap64(word);
    std::memcpy(s->bits + start, &word, sizeof(word));
    const int filled = used + count;
    s->byte_index = start + (filled - 1) / 8;
    s->bit_index = (8 - filled % 8) % 8;
    s->total_bits += count;
}

void mp3enc_write_filler(Mp3EncoderState* s, int n) {
    for (uint8_t letter : kFillerLetters) {
        if (n >= 8) {
            mp3enc_put_bits(s, letter, 8);
            n -= 8;
        }
    }
    if (n >= 32) {
        for (const char* p = kFillerVersion; *p != 0 && n >= 8; ++p) {
            mp3enc_put_bits(s, static_cast<uint8_t>(*p), 8);
            n -= 8;
        }
    }
    for (; n > 0; --n) {
        mp3enc_put_bits(s, static_cast<uint32_t>(s->filler_toggle), 1);
        s->filler_toggle ^= 1;
    }
}

void mp3enc_format_frame(Mp3EncoderConfig* c, int frame_bits) {
    Mp3EncoderState* s = c->state;
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->output_channels; ++ch) {
            for (int& index : s->records[gr][ch].table_select) {
                if (index == 14) {
                    index = 16;
                }
            }
        }
    }
    Mp3HeaderEntry& entry = s->ring[s->ring_write];
    write_side_info(c, &entry);
    const int start = entry.write_time;
    s->ring_write = (s->ring_write + 1) % kMp3RingSize;
    s->ring[s->ring_write].write_time = start + frame_bits;

    const int before = s->total_bits;
    const int spliced_before = s->ring_read;
    for (int gr = 0; gr < s->granules; ++gr) {
        for (int ch = 0; ch < s->output_channels; ++ch) {
            // Every scale factor is 0 with zero widths, so only Huffman data is written.
            mp3enc_write_huffman(s, &s->records[gr][ch]);
        }
    }
    mp3enc_write_filler(s, s->drain_bits);
    // Main data bits of this frame, without any header that was spliced in on the way.
    const int spliced = (s->ring_read - spliced_before + kMp3RingSize) % kMp3RingSize;
    int main_bits = s->total_bits - before;
    if (spliced > 0) {
        main_bits -= 8 * s->side_info_length * spliced;
    }
    main_bits -= s->drain_bits;
    s->main_data_begin += (frame_bits - 8 * s->side_info_length - main_bits - s->drain_bits) / 8;
    if (s->main_data_begin * 8 != s->reservoir_size) {
        s->reservoir_size = s->main_data_begin * 8;
    }
    if (s->total_bits > kTotalBitsWrap) {
        for (Mp3HeaderEntry& e : s->ring) {
            e.write_time -= s->total_bits;
        }
        s->total_bits = 0;
    }
}

void mp3enc_flush_bitstream(Mp3EncoderConfig* c) {
    Mp3EncoderState* s = c->state;
    // Fill up to the end of the last frame, whose header may already be out.
    const int pending = (s->ring_write - s->ring_read + kMp3RingSize) % kMp3RingSize;
    const int end = s->ring[s->ring_write].write_time;
    const int n = end - s->total_bits - 8 * s->side_info_length * pending;
    if (n > 0) {
        mp3enc_write_filler(s, n);
    }
    s->reservoir_size = 0;
    s->main_data_begin = 0;
}
