/*
 * Converts flags, texts and status records to bytes and moves them through the transfer area,
 * which hands back the most recently written bytes first. Each save has a matching load that must
 * be called in the reverse order of the saves, because flag and status records carry no mark of
 * their kind. Text passes through UTF-16 in both directions, and the loaders change the caller's
 * variable only when they succeed.
 */
#include "app/today/today_records.h"

#include <vector>

namespace today {
namespace {

void put_u32(uint8_t* to, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        // Shifting picks the bytes by value, so the lowest one comes first whatever this machine's
        // byte order is.
        to[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t get_u32(const uint8_t* from) {
    return uint32_t(from[0]) | uint32_t(from[1]) << 8 | uint32_t(from[2]) << 16 | uint32_t(from[3]) << 24;
}

}  // namespace

std::u16string to_utf16(const std::wstring& text) {
    std::u16string units;
    for (const wchar_t c : text) {
        const uint32_t cp = static_cast<uint32_t>(c);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(cp > 0x10FFFF ? u'\xFFFD' : static_cast<char16_t>(cp));
        }
    }
    return units;
}

std::wstring from_utf16(const std::u16string& units) {
    std::wstring text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        // Units are joined only when a high surrogate is directly followed by a low one. The
        // length test keeps a high surrogate at the very end from reading past the text.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(u));
        }
    }
    return text;
}

bool save_flag(TodayArea& area, bool flag) {
    const uint8_t byte = flag ? 1 : 0;
    return area.write(&byte, 1);
}

bool load_flag(TodayArea& area, bool& flag) {
    uint8_t byte = 0;
    if (!area.read(&byte, 1)) {
        return false;
    }
    flag = byte != 0;
    return true;
}

bool save_text(TodayArea& area, const std::wstring& text) {
    std::u16string units = to_utf16(text);
    units.push_back(u'\0');
    // The count covers the zero unit but not its own four bytes: "ab" is 3 units, so the count is
    // 6 and the record 10 bytes.
    std::vector<uint8_t> bytes(units.size() * 2 + 4);
    for (std::size_t i = 0; i < units.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    put_u32(bytes.data() + units.size() * 2, static_cast<uint32_t>(units.size() * 2));
    // One write for text and count: a record that does not fit leaves nothing half-pushed.
    return area.write(bytes.data(), bytes.size());
}

bool load_text(TodayArea& area, std::wstring& text) {
    uint8_t count_bytes[4];
    // The count was written last and so lies on top, where it can be looked at without taking
    // anything off.
    if (!area.peek(count_bytes, 4)) {
        return false;
    }
    const uint32_t n = get_u32(count_bytes);
    // The upper bound is tested before n + 4 is formed, since a count of 0xFFFFFFFE would wrap to
    // 2 and pass. Refusing 0 and odd counts leaves n at least 2, which the look at bytes[n - 2]
    // below relies on.
    if (n == 0 || n % 2 != 0 || n > kAreaPayload || area.count() < n + 4) {
        return false;
    }
    std::vector<uint8_t> bytes(n + 4);
    if (!area.peek(bytes.data(), bytes.size()) || bytes[n - 2] != 0 || bytes[n - 1] != 0) {
        return false;
    }
    // Takes off the bytes already peeked; up to here a refusal has consumed nothing.
    area.read(bytes.data(), bytes.size());
    std::u16string units;
    // Stops before the terminating unit: with n = 6 only the units at 0 and 2 are taken.
    for (std::size_t i = 0; i + 2 < n; i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    // Text after an inner zero unit is not part of the string, as the C side would read it.
    const std::size_t zero = units.find(u'\0');
    if (zero != std::u16string::npos) {
        units.resize(zero);
    }
    text = from_utf16(units);
    return true;
}

std::array<uint8_t, kStatusSize> encode_status(const TodayStatus& status) {
    // Starting from zeros supplies the file name's terminator and clears the unused rest of its
    // field.
    std::array<uint8_t, kStatusSize> bytes{};
    put_u32(&bytes[0], static_cast<uint32_t>(status.state));
    const std::u16string units = to_utf16(status.file);
    // The name field spans bytes 4 to 523, 260 units of two bytes. Stopping at 259 keeps the last
    // unit zero, so a longer name is cut.
    for (std::size_t i = 0; i < units.size() && i < kStatusFileUnits - 1; ++i) {
        bytes[4 + 2 * i] = static_cast<uint8_t>(units[i]);
        bytes[5 + 2 * i] = static_cast<uint8_t>(units[i] >> 8);
    }
    // These eight fill bytes 524 to 555. Their order is the wire layout and must match the list in
    // decode_status.
    const int32_t tail[] = {status.length,      status.position,        status.format_code,
                            status.sample_rate, status.bits_per_sample, status.bit_rate_kbps,
                            status.stereo,      status.elapsed_ms};
    for (std::size_t i = 0; i < 8; ++i) {
        put_u32(&bytes[524 + 4 * i], static_cast<uint32_t>(tail[i]));
    }
    return bytes;
}

TodayStatus decode_status(const std::array<uint8_t, kStatusSize>& bytes) {
    TodayStatus status;
    status.state = static_cast<int32_t>(get_u32(&bytes[0]));
    std::u16string units;
    // The bound ends the name even when the sender left no zero unit in the field.
    for (std::size_t i = 0; i < kStatusFileUnits; ++i) {
        const char16_t u = static_cast<char16_t>(bytes[4 + 2 * i] | bytes[5 + 2 * i] << 8);
        if (u == 0) {
            break;
        }
        units.push_back(u);
    }
    status.file = from_utf16(units);
    int32_t* tail[] = {&status.length,      &status.position,        &status.format_code,
                       &status.sample_rate, &status.bits_per_sample, &status.bit_rate_kbps,
                       &status.stereo,      &status.elapsed_ms};
    for (std::size_t i = 0; i < 8; ++i) {
        *tail[i] = static_cast<int32_t>(get_u32(&bytes[524 + 4 * i]));
    }
    return status;
}

bool save_status(TodayArea& area, const TodayStatus& status) {
    const auto bytes = encode_status(status);
    return area.write(bytes.data(), bytes.size());
}

bool load_status(TodayArea& area, TodayStatus& status) {
    std::array<uint8_t, kStatusSize> bytes{};
    // The size is fixed, so a status needs no count, and a failed read leaves `status` as it was.
    if (!area.read(bytes.data(), bytes.size())) {
        return false;
    }
    status = decode_status(bytes);
    return true;
}

}  // namespace today
