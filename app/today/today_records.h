#pragma once
// The records that travel through the transfer area, serialised field by field (little-endian integers,
// UTF-16LE text) so the layout never depends on this machine's `wchar_t` or struct packing.
//  - flag: one byte.
//  - text: its UTF-16LE units with a terminating zero unit, then their byte count (4 bytes) on top.
//  - status: the 556-byte status record.
#include <array>
#include <cstdint>
#include <string>

#include "app/today/today_area.h"

namespace today {

bool save_flag(TodayArea& area, bool flag);
bool load_flag(TodayArea& area, bool& flag);

// Fails on an empty text (the peer sends "" as the text "" plus its zero unit: never empty on the wire
// once saved through here, since the zero unit is always added).
bool save_text(TodayArea& area, const std::wstring& text);
// A text record whose count is odd, 0, larger than the stack or whose last unit is not zero is refused
// and the area is left as it was, so a broken record never costs the caller its old text.
bool load_text(TodayArea& area, std::wstring& text);

constexpr std::size_t kStatusFileUnits = 260;
constexpr std::size_t kStatusSize = 556;

struct TodayStatus {
    int32_t state = 1;  // 1 idle, 2 playing, 4 playing paused, 3 recording, 5 recording paused
    std::wstring file;  // at most 259 units go onto the wire
    int32_t length = -1;
    int32_t position = -1;
    int32_t format_code = 2;  // 1 PCM, ADPCM or GSM; 2 mp3; 0 any other
    int32_t sample_rate = 0;
    int32_t bits_per_sample = 0;
    int32_t bit_rate_kbps = 0;
    int32_t stereo = 2;
    int32_t elapsed_ms = 0;
};

std::array<uint8_t, kStatusSize> encode_status(const TodayStatus& status);
TodayStatus decode_status(const std::array<uint8_t, kStatusSize>& bytes);
bool save_status(TodayArea& area, const TodayStatus& status);
bool load_status(TodayArea& area, TodayStatus& status);

// UTF-16 units of a text (surrogate pairs above U+FFFF) and back. A lone surrogate stays as its unit:
// a file name's bytes that are not UTF-8 stand as U+DC80..U+DCFF (device::decode_file_name), and must
// reach the other side as themselves.
std::u16string to_utf16(const std::wstring& text);
std::wstring from_utf16(const std::u16string& units);

}  // namespace today
