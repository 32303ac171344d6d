/*
 * Turns texts and numbers into wide characters and passes each to the stream's write as one
 * [first, last) range. Integers are formatted by snprintf, doubles by double_to_text, and both end
 * in put_ascii. The operators return the stream, so they can be chained, and a null C string
 * writes nothing.
 */
#include "foundation/text_ostream.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "foundation/convert.h"
#include "foundation/text_conversion.h"

namespace liba {
namespace {

WideOStream& put_ascii(WideOStream& out, const char* text, int length) {
    const std::wstring wide(text, text + length);
    out.write(wide.data(), wide.data() + wide.size());
    return out;
}

template <typename T>
WideOStream& put_number(WideOStream& out, const char* format, T value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
    // snprintf returns the length the full text would need, or a negative number on failure.
    // Clamping to 0..63 keeps the read inside the 64-byte buffer, whose last place may hold the
    // terminating zero.
    return put_ascii(out, text, n < 0 ? 0 : (n < 63 ? n : 63));
}

}  // namespace

WideOStream& operator<<(WideOStream& out, const wchar_t* text) {
    if (text) {
        out.write(text, text + std::wcslen(text));
    }
    return out;
}

WideOStream& operator<<(WideOStream& out, std::wstring text) {
    out.write(text.data(), text.data() + text.size());
    return out;
}

WideOStream& operator<<(WideOStream& out, const char* text) {
    if (text) {
        std::wstring wide;
        if (convert<std::string, std::wstring>(text, wide)) {
            out.write(wide.data(), wide.data() + wide.size());
        }
    }
    return out;
}

WideOStream& operator<<(WideOStream& out, int value) {
    return put_number(out, "%d", value);
}
WideOStream& operator<<(WideOStream& out, unsigned value) {
    return put_number(out, "%u", value);
}
WideOStream& operator<<(WideOStream& out, long value) {
    return put_number(out, "%ld", value);
}
WideOStream& operator<<(WideOStream& out, unsigned long value) {
    return put_number(out, "%lu", value);
}
WideOStream& operator<<(WideOStream& out, long long value) {
    return put_number(out, "%lld", value);
}
WideOStream& operator<<(WideOStream& out, unsigned long long value) {
    return put_number(out, "%llu", value);
}

// Doubles bypass put_number because their text can be far longer than its buffer: 1e300 takes 301
// digits, the point and six decimals, 308 characters.
WideOStream& operator<<(WideOStream& out, double value) {
    const std::string text = double_to_text(value);  // "." whatever the locale
    return put_ascii(out, text.data(), static_cast<int>(text.size()));
}

}  // namespace liba
