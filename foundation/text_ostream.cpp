#include "foundation/text_ostream.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "device/base/text_encoding.h"

namespace liba {
namespace {

WideOStream& put_ascii(WideOStream& out, const char* text, int length) {
    wchar_t wide[64];
    for (int i = 0; i < length; ++i) {
        wide[i] = static_cast<unsigned char>(text[i]);
    }
    out.write(wide, wide + length);
    return out;
}

template <typename T>
WideOStream& put_number(WideOStream& out, const char* format, T value) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, value);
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
        const std::wstring wide = device::decode_ansi(text);
        out.write(wide.data(), wide.data() + wide.size());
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

WideOStream& operator<<(WideOStream& out, double value) {
    // snprintf follows LC_NUMERIC; the log and the files read back want "." whatever the locale.
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%f", value);
    std::string s(
        text, n < 0 ? 0 : (static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1));
    for (auto& c : s) {
        if (c == ',') {
            c = '.';
        }
    }
    const std::wstring wide(s.begin(), s.end());
    out.write(wide.data(), wide.data() + wide.size());
    return out;
}

}  // namespace liba
