/*
 * Builds and recognises the Info frame of a Layer III stream. The tag's place depends on MPEG
 * version and channel count, so building and recognising share mp3_info_tag_offset. The builder
 * starts from a zeroed frame of the stream's own length and fills in header, counts, table and
 * extension. The CRC comes last because it covers every byte before it.
 */
#include "audio/formats/mp3/mp3_info_frame.h"

#include <algorithm>
#include <cstring>

#include "audio/formats/mp3/mp3_header.h"

namespace audio {

namespace {

constexpr char kEncoderName[] = "Tlvx 1.0 ";  // nine characters, as the extension has room for
constexpr int kExtensionAt = 120;
constexpr int kCrcAt = kExtensionAt + 34;

void put32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// CRC-16 with the polynomial 0x8005, bits in reflected order, starting from 0 (the tag's check).
uint16_t crc16(const uint8_t* data, int count) {
    // The register shifts right, so the polynomial appears bit-reversed: 0x8005 becomes 0xA001.
    uint16_t crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc =
                (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

uint32_t clamp32(int64_t value) {
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, UINT32_MAX));
}

}  // namespace

int mp3_info_tag_offset(const uint8_t* header) {
    const auto format = parse_mp3_header(header);
    if (!format || format->layer != 3) {
        return -1;
    }
    const bool mono = format->channels == 1;
    // The tag thus starts at 36 for MPEG-1 stereo, 21 for MPEG-1 mono or MPEG-2 stereo, and 13 for
    // MPEG-2 mono.
    const int side = format->version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return 4 + side;
}

std::vector<uint8_t> make_mp3_info_frame(const uint8_t* header, const Mp3InfoFacts& facts) {
    uint8_t plain[4] = {header[0], header[1], static_cast<uint8_t>(header[2] & ~0x02), header[3]};
    const auto format = parse_mp3_header(plain);
    const int tag = mp3_info_tag_offset(plain);
    // At 44100 Hz in MPEG-1 stereo the tag needs 36 + 156 = 192 bytes. A 128 kbit/s frame has 417
    // and fits; a 32 kbit/s frame has 104, so the result is empty.
    if (!format || tag < 0 || tag + kMp3InfoTagBytes > format->frame_length) {
        return {};
    }
    std::vector<uint8_t> frame(static_cast<size_t>(format->frame_length), 0);
    std::memcpy(frame.data(), plain, 4);
    uint8_t* t = frame.data() + tag;
    std::memcpy(t, "Info", 4);
    put32(t + 4, 0x0F);
    put32(t + 8, clamp32(facts.audio_frames));
    put32(t + 12, clamp32(facts.stream_bytes));
    for (int i = 0; i < 100; ++i) {
        t[16 + i] = static_cast<uint8_t>(i * 256 / 100);  // constant bit rate: bytes grow with time
    }
    put32(t + 116, 0);

    uint8_t* x = t + kExtensionAt;
    std::memcpy(x, kEncoderName, 9);
    x[9] = 0x01;  // revision 0, constant bit rate
    x[10] = static_cast<uint8_t>(std::clamp(facts.lowpass_hz / 100, 0, 255));
    x[20] = static_cast<uint8_t>(std::min(format->bit_rate, 255));
    const int delay = std::clamp(facts.encoder_delay, 0, kMp3InfoMaxSamples);
    const int padding = std::clamp(facts.padding, 0, kMp3InfoMaxSamples);
    // Two 12-bit values share three bytes: delay 1105 (0x451) and padding 1000 (0x3E8) become
    // 0x45, 0x13, 0xE8. The clamp to 4095 keeps one from spilling into the other.
    x[21] = static_cast<uint8_t>(delay >> 4);
    x[22] = static_cast<uint8_t>(((delay & 0x0F) << 4) | (padding >> 8));
    x[23] = static_cast<uint8_t>(padding & 0xFF);
    put32(x + 28, clamp32(facts.stream_bytes));
    const int crc_at = tag + kCrcAt;
    const uint16_t crc = crc16(frame.data(), crc_at);
    frame[static_cast<size_t>(crc_at)] = static_cast<uint8_t>(crc >> 8);
    frame[static_cast<size_t>(crc_at) + 1] = static_cast<uint8_t>(crc);
    return frame;
}

bool is_mp3_info_frame(const uint8_t* frame, int length) {
    // The header parser reads four bytes unconditionally, so this check must come first.
    if (length < 4) {
        return false;
    }
    const int tag = mp3_info_tag_offset(frame);
    if (tag < 0 || tag + 4 > length) {
        return false;
    }
    return std::memcmp(frame + tag, "Info", 4) == 0 || std::memcmp(frame + tag, "Xing", 4) == 0;
}

}  // namespace audio
