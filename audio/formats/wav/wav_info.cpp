#include "audio/formats/wav/wav_info.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "audio/codecs/msadpcm/ms_adpcm.h"
#include "audio/formats/file_head.h"

namespace audio {

namespace {

// Bytes of a format chunk that we look at; the rest of a longer chunk is skipped unread.
constexpr uint32_t kMaxFmtBytes = 256;
constexpr uint32_t kCommonFmtBytes = 16;
// Highest sample rate we accept: keeps rate x seconds and rate x block align far from 32-bit overflow.
constexpr int kMaxSampleRate = 768000;

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void put_id(std::vector<uint8_t>& out, const char* id) {
    out.insert(out.end(), id, id + 4);
}

bool read_exact(WAVStream& s, void* buffer, int n) {
    return s.read(buffer, n) == n;
}

bool write32_at(WAVStream& s, uint32_t position, uint32_t value) {
    std::vector<uint8_t> bytes;
    put32(bytes, value);
    return s.seek(position) && s.write(bytes.data(), 4) == 4;
}

bool is_id(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

bool rate_ok(int rate) {
    return rate > 0 && rate <= kMaxSampleRate;
}

// Blocks to play: enough for the fact count (the last block of a recording is usually only partly
// filled, and it is played all the same), never more than the data holds; all of the data when the fact
// count was never written.
int blocks_to_play(uint32_t data_size, uint32_t block_align, uint32_t samples_per_block, uint32_t fact) {
    if (block_align == 0 || samples_per_block == 0) {
        return 0;
    }
    const uint32_t blocks = data_size / block_align;
    if (fact == 0) {
        return static_cast<int>(blocks);
    }
    const uint32_t needed = fact / samples_per_block + (fact % samples_per_block != 0 ? 1 : 0);
    return static_cast<int>(std::min(needed, blocks));
}

// True when the bytes from `end` (the stated end of the data, before its pad byte) to the end of the file
// are RIFF chunks, such as a "LIST" chunk of tags that another program put behind the data; false when
// they are more data, as a recording killed between two refreshes of its header leaves it.
bool chunks_follow(WAVStream& s, uint64_t end, uint64_t file_size) {
    uint64_t position = end + (end & 1);
    if (position + 8 > file_size) {
        return false;
    }
    while (position + 8 <= file_size) {
        std::array<uint8_t, 8> chunk{};
        if (!s.seek(static_cast<uint32_t>(position)) || !read_exact(s, chunk.data(), 8)) {
            return false;
        }
        for (int i = 0; i < 4; ++i) {
            if (chunk[i] < 0x20 || chunk[i] > 0x7E) {
                return false;
            }
        }
        const uint32_t size = get32(chunk.data() + 4);
        position += 8 + uint64_t(size) + (size & 1);
    }
    // The last chunk may lack its pad byte.
    return position == file_size || position == file_size + 1;
}

// The fact count when it ends inside the last block to play; else every frame of the blocks.
int64_t frames_to_play(int blocks, uint32_t samples_per_block, uint32_t fact) {
    const int64_t all = int64_t(blocks) * samples_per_block;
    return fact > 0 && fact < all ? int64_t(fact) : all;
}

}  // namespace

int wav_format_tag_in(const FileHead& head) {
    const std::vector<uint8_t>& b = head.bytes;
    if (!head.has_at(0, "RIFF") || !head.has_at(8, "WAVE")) {
        return head.bytes.size() < 12 && !head.is_whole() ? kPastTheHead : kNotWAV;
    }
    uint64_t position = 12;
    for (;;) {
        if (position + 8 > static_cast<uint64_t>(head.file_size)) {
            return kNotWAV;
        }
        if (position + 8 > b.size()) {
            return kPastTheHead;
        }
        const uint8_t* chunk = b.data() + position;
        const uint32_t size = get32(chunk + 4);
        if (is_id(chunk, "data")) {
            return kNotWAV;
        }
        if (is_id(chunk, "fmt ")) {
            if (size < kCommonFmtBytes) {
                return kNotWAV;
            }
            return position + 10 <= b.size() ? get16(chunk + 8) : kPastTheHead;
        }
        position = position + 8 + size + (size & 1);
    }
}

bool WAVInfo::read(WAVStream& s) {
    if (!s.is_open() || !s.seek(0)) {
        return false;
    }
    const uint64_t file_size = s.size();
    std::array<uint8_t, 12> riff{};
    if (!read_exact(s, riff.data(), 12) || !is_id(riff.data(), "RIFF") || !is_id(riff.data() + 8, "WAVE")) {
        return false;
    }
    riff_size = get32(riff.data() + 4);

    std::vector<uint8_t> fmt;
    bool has_fmt = false;
    bool has_fact = false;
    uint32_t fact = 0;
    uint64_t position = 12;
    for (;;) {
        std::array<uint8_t, 8> chunk{};
        if (position + 8 > file_size || !s.seek(static_cast<uint32_t>(position)) ||
            !read_exact(s, chunk.data(), 8)) {
            return false;
        }
        const uint32_t size = get32(chunk.data() + 4);
        const uint64_t body = position + 8;
        if (is_id(chunk.data(), "data")) {
            if (!has_fmt) {
                return false;
            }
            data_offset = static_cast<uint32_t>(body);
            data_size = size;
            break;
        }
        if (is_id(chunk.data(), "fmt ") && !has_fmt) {
            fmt.resize(std::min(size, kMaxFmtBytes));
            if (fmt.size() < kCommonFmtBytes || !read_exact(s, fmt.data(), static_cast<int>(fmt.size()))) {
                return false;
            }
            has_fmt = true;
            fmt_size = size;
        } else if (is_id(chunk.data(), "fact") && size >= 4 && !has_fact) {
            std::array<uint8_t, 4> count{};
            if (!read_exact(s, count.data(), 4)) {
                return false;
            }
            has_fact = true;
            fact = get32(count.data());
            fact_offset = static_cast<uint32_t>(body);
        }
        position = body + size + (size & 1);
    }

    format_tag = get16(fmt.data());
    channels = get16(fmt.data() + 2);
    sample_rate = static_cast<int>(std::min<uint32_t>(get32(fmt.data() + 4), INT32_MAX));
    avg_bytes_per_second = get32(fmt.data() + 8);
    block_align = get16(fmt.data() + 12);
    bits_per_sample = get16(fmt.data() + 14);
    if (!read_extra(fmt.data() + kCommonFmtBytes, static_cast<uint32_t>(fmt.size()) - kCommonFmtBytes,
                    has_fact, fact) ||
        block_align == 0) {
        return false;
    }
    // A recording that was cut short still has the sizes of its last refresh (zero at first): when the
    // data chunk is the file's last, take the rest of the file. Only whole blocks are data.
    const uint32_t available = static_cast<uint32_t>(file_size - data_offset);
    const auto more_blocks_follow = [&] {
        const uint64_t stated_end = uint64_t(data_size) + (data_size & 1);  // past the pad byte
        const uint64_t behind = available > stated_end ? available - stated_end : 0;
        return behind >= block_align && !chunks_follow(s, uint64_t(data_offset) + data_size, file_size);
    };
    if (data_size == 0 || data_size > available || more_blocks_follow()) {
        if (available - available % block_align > data_size - data_size % block_align) {
            data_grew();
        }
        data_size = available;
    }
    data_size -= data_size % block_align;
    return s.seek(data_offset);
}

bool WAVInfo::write(WAVStream& s) const {
    if (!s.is_open()) {
        return false;
    }
    const std::vector<uint8_t> bytes = serialize();
    return s.write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

std::vector<uint8_t> WAVInfo::serialize() const {
    std::vector<uint8_t> out;
    put_id(out, "RIFF");
    put32(out, riff_size);
    put_id(out, "WAVE");
    put_id(out, "fmt ");
    put32(out, fmt_size);
    put16(out, format_tag);
    put16(out, static_cast<uint32_t>(channels));
    put32(out, static_cast<uint32_t>(sample_rate));
    put32(out, avg_bytes_per_second);
    put16(out, block_align);
    put16(out, static_cast<uint32_t>(bits_per_sample));
    write_extra(out);
    put_id(out, "data");
    put32(out, data_size);
    return out;
}

bool WAVInfo::write_sizes(WAVStream& s) {
    if (!s.is_open() || data_offset < 8) {
        return false;
    }
    // RIFF chunks are padded to an even size; the pad byte belongs to the RIFF chunk.
    const uint32_t pad = data_size & 1;
    riff_size = data_offset + data_size + pad - 8;
    bool ok = true;
    if (pad != 0) {
        const uint8_t zero = 0;
        ok = s.seek(data_offset + data_size) && s.write(&zero, 1) == 1;
    }
    ok = write32_at(s, 4, riff_size) && ok;
    ok = write32_at(s, data_offset - 4, data_size) && ok;
    if (fact_offset != 0) {
        ok = write32_at(s, fact_offset, fact_count_value()) && ok;
    }
    return ok;
}

bool WAVInfoPCM::read_extra(const uint8_t*, uint32_t, bool, uint32_t) {
    const int bytes = (bits_per_sample + 7) / 8;
    return format_tag == kWAVFormatPCM && channels >= 1 && channels <= 2 &&
           (bits_per_sample == 8 || bits_per_sample == 16) && block_align == channels * bytes &&
           rate_ok(sample_rate);
}

void WAVInfoPCM::write_extra(std::vector<uint8_t>&) const {}

void WAVInfoADPCM::set_standard_coefficients() {
    coefficients.clear();
    for (const auto& pair : msadpcm::kCoefficients) {
        coefficients.push_back(pair[0]);
        coefficients.push_back(pair[1]);
    }
}

bool WAVInfoADPCM::read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) {
    // Extra size (2), samples per block (2), number of pairs (2), then the pairs.
    if (format_tag != kWAVFormatADPCM || extra_size < 6 || !has_fact) {
        return false;
    }
    samples_per_block = get16(extra + 2);
    const int pairs = get16(extra + 4);
    if (pairs != msadpcm::kPredictorCount || extra_size < 6u + 4u * pairs) {
        return false;
    }
    coefficients.clear();
    for (int i = 0; i < 2 * pairs; ++i) {
        coefficients.push_back(static_cast<int16_t>(get16(extra + 6 + 2 * i)));
    }
    fact_count = fact;
    // The decoder derives the block's sample count from its size, so the header must agree with it.
    return (channels == 1 || channels == 2) && bits_per_sample == 4 && rate_ok(sample_rate) &&
           block_align <= msadpcm::kMaxBlockAlign && msadpcm::samples_per_block(block_align, channels) != 0 &&
           samples_per_block == msadpcm::samples_per_block(block_align, channels);
}

void WAVInfoADPCM::write_extra(std::vector<uint8_t>& out) const {
    put16(out, static_cast<uint32_t>((coefficient_pairs() + 1) * 4));
    put16(out, samples_per_block);
    put16(out, static_cast<uint32_t>(coefficient_pairs()));
    for (int16_t c : coefficients) {
        put16(out, static_cast<uint16_t>(c));
    }
    put_id(out, "fact");
    put32(out, 4);
    put32(out, fact_count);
}

void WAVInfoADPCM::data_grew() {
    fact_count = 0;  // counted at the last refresh: every block of the data plays
}

int WAVInfoADPCM::block_count() const {
    return blocks_to_play(data_size, block_align, samples_per_block, fact_count);
}

int64_t WAVInfoADPCM::frame_count() const {
    return frames_to_play(block_count(), samples_per_block, fact_count);
}

bool WAVInfoGSM::read_extra(const uint8_t* extra, uint32_t extra_size, bool has_fact, uint32_t fact) {
    if (format_tag != kWAVFormatGSM || extra_size < 4 || !has_fact) {
        return false;
    }
    samples_per_block = get16(extra + 2);
    fact_count = fact;
    return channels == 1 && sample_rate == 8000 && samples_per_block == 320 && block_align == 65;
}

void WAVInfoGSM::write_extra(std::vector<uint8_t>& out) const {
    put16(out, 2);
    put16(out, samples_per_block);
    put_id(out, "fact");
    put32(out, 4);
    put32(out, fact_count);
}

void WAVInfoGSM::data_grew() {
    fact_count = 0;
}

int WAVInfoGSM::block_count() const {
    return blocks_to_play(data_size, block_align, samples_per_block, fact_count);
}

int64_t WAVInfoGSM::frame_count() const {
    return frames_to_play(block_count(), samples_per_block, fact_count);
}

}  // namespace audio
