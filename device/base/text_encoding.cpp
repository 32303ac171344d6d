/*
 * Converts between byte strings and wide text in which a character holds a whole code point. The
 * UTF-8 readers share one step, decode_utf8_at, and differ in how they treat its answer 0:
 * decode_ansi rereads the whole input as Windows-1252, while decode_file_name escapes a single
 * byte and goes on. The UTF-8 writers share append_utf8, and the UTF-16 functions do their own
 * surrogate arithmetic. Nothing is kept between calls.
 */
#include "device/base/text_encoding.h"

#include <cstdint>

namespace device {
namespace {

// Windows-1252 bytes 0x80..0x9F. The five bytes the code page leaves undefined map to the C1 control of
// the same value, as the platform's own conversion does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char32_t kReplacement = 0xFFFD;
// Only bytes of 0x80 and up can fail to decode, so the escapes in use are U+DC80..U+DCFF. These
// are lone surrogates, which decode_utf8_at rejects, so no valid UTF-8 name can contain one by
// itself.
constexpr char32_t kEscapeBase = 0xDC00;

// Decodes one UTF-8 sequence at bytes[i]; returns its length, or 0 when it is not valid (overlong forms,
// surrogates and values past U+10FFFF are not valid).
std::size_t decode_utf8_at(std::string_view bytes, std::size_t i, char32_t& out) {
    const auto b0 = static_cast<uint8_t>(bytes[i]);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest code point that needs this length; anything below it is an overlong form.
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte (0x80..0xBF) or a lead of 0xF8 and up ends here.
        return 0;
    }
    // A sequence cut off by the end of the text must be refused before the loop reads its
    // continuation bytes.
    if (i + length > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<uint8_t>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (b & 0x3F);
    }
    // Example: C0 80 yields 0, below the minimum 0x80 for two bytes, so it is refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    out = value;
    return length;
}

// Does no range check: c must be at most 0x10FFFF, so callers substitute kReplacement for larger
// values first.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t cp1252_char(uint8_t b) {
    return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = decode_utf8_at(bytes, i, c);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

std::wstring decode_cp1252(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        out += static_cast<wchar_t>(cp1252_char(static_cast<uint8_t>(b)));
    }
    return out;
}

// Needs two passes, because the choice of encoding depends on the whole text: one bad byte at the
// end changes how the first is read.
std::wstring decode_ansi(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) {
        return decode_cp1252(bytes);
    }
    std::wstring out;
    out.reserve(bytes.size());
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        // Validation has already passed, so the length is at least 1 here and the loop must
        // advance.
        i += decode_utf8_at(bytes, i, c);
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::string encode_ansi(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        append_utf8(out, c > 0x10FFFF ? kReplacement : c);
    }
    return out;
}

std::wstring decode_utf16le(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * k]) |
                                     (static_cast<uint8_t>(bytes[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < units; ++k) {
        const char16_t u = unit(k);
        // The k + 1 test keeps a high surrogate at the very end from reading past the data; it is
        // then kept alone.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char16_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        out += static_cast<wchar_t>(u);
    }
    return out;
}

std::string encode_utf16le(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto put = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        if (c > 0x10FFFF) {
            c = kReplacement;
        }
        if (c >= 0x10000) {
            // The reverse of decode_utf16le: 0x1F600 leaves 0xF600, whose upper ten bits 0x3D give
            // D83D and lower ten 0x200 give DE00.
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::size_t utf16_length(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        // Must agree with encode_utf16le: a value past 0x10FFFF counts one, since it is written as
        // U+FFFD.
        n += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
    }
    return n;
}

std::wstring decode_file_name(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    char32_t c = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = decode_utf8_at(bytes, i, c);
        if (n == 0) {
            // Only this byte is escaped and decoding resumes at the next one, so valid characters
            // after it still read normally. A lone E9 becomes U+DCE9.
            out += static_cast<wchar_t>(kEscapeBase + static_cast<uint8_t>(bytes[i]));
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += n;
        }
    }
    return out;
}

std::string encode_file_name(std::wstring_view name) {
    std::string out;
    out.reserve(name.size());
    for (wchar_t w : name) {
        const auto c = static_cast<char32_t>(w);
        // Tested before append_utf8, which would otherwise write the escape as three bytes instead
        // of the original one: U+DCE9 goes back to E9.
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += static_cast<char>(c - kEscapeBase);
        } else {
            append_utf8(out, c > 0x10FFFF ? kReplacement : c);
        }
    }
    return out;
}

}  // namespace device
