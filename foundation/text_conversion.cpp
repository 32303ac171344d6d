/*
 * Converts between narrow and wide text through the device codecs, and writes numbers and booleans
 * as text through std::to_chars and the boolean table. The plain functions do the work; the append
 * operators and the convert specialisations are thin layers over them. Note which functions append
 * and which replace: the operators and the two-argument to_wstring append, while the range
 * functions and convert assign.
 */
#include "foundation/text_conversion.h"

#include <charconv>
#include <cstring>
#include <cwchar>
#include <system_error>

#include "device/base/text_encoding.h"

namespace liba {
namespace {

// Enough for any "%f" of a double: 309 integer digits, the point, six decimals and a sign.
constexpr size_t kDoubleTextMax = 330;

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 are enough and the
// result code needs no check. to_chars writes no terminating zero; the end comes from result.ptr.
template <class T>
std::string integer_text(T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Copies each char to one wide character without decoding, which is right for ASCII only, such as
// the digits and signs of numbers.
std::wstring widen_ascii(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

}  // namespace

const char* ansi_text_to_wstring(std::wstring& out, const char* first, const char* last) {
    if (first == last) {
        out.clear();
        return last;
    }
    out = device::decode_ansi(std::string_view(first, static_cast<size_t>(last - first)));
    return last;
}

const wchar_t* text_to_ansi_string(std::string& out, const wchar_t* first, const wchar_t* last) {
    if (first == last) {
        out.clear();
        return last;
    }
    out = device::encode_ansi(std::wstring_view(first, static_cast<size_t>(last - first)));
    return last;
}

// Appends, so the one-argument form below has to start from an empty text. Null leaves out as it
// was.
void to_wstring(std::wstring& out, const char* text) {
    if (text != nullptr) {
        out += device::decode_ansi(text);
    }
}

std::wstring to_wstring(const char* text) {
    std::wstring out;
    to_wstring(out, text);
    return out;
}

std::string to_ansi_string(std::wstring_view text) {
    return device::encode_ansi(text);
}

const wchar_t* text_to_wstring(std::wstring& out, const wchar_t* first, const wchar_t* last) {
    out.assign(first, last);
    return last;
}

const char* text_to_string(std::string& out, const char* first, const char* last) {
    out.assign(first, last);
    return last;
}

// The view borrows the caller's characters: it is valid only while that text lives unchanged.
bool wide_text_view(std::wstring_view& out, const wchar_t* text) {
    out = text != nullptr ? std::wstring_view(text, std::wcslen(text)) : std::wstring_view();
    return true;
}

bool narrow_text_view(std::string_view& out, const char* text) {
    out = text != nullptr ? std::string_view(text, std::strlen(text)) : std::string_view();
    return true;
}

std::string int_to_text(int value) {
    return integer_text(value);
}

std::string long_to_text(long value) {
    return integer_text(value);
}

std::string double_to_text(double value) {
    // to_chars never looks at the locale, unlike printf, and rounds exactly as glibc's "%f" does.
    char buffer[kDoubleTextMax];
    // The longest text is 1 + 309 + 1 + 6 = 317 characters, which fits the buffer. Example: 0.5
    // gives "0.500000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

bool double_to_text(std::string& out, double value) {
    out = double_to_text(value);
    return true;
}

bool bool_to_text(std::string_view& out, bool value) {
    // A bool filled from raw bytes (a record read from a file) may hold another byte value.
    unsigned char stored = 0;
    // The byte is copied out because testing the bool itself could let the compiler assume it is
    // already 0 or 1.
    std::memcpy(&stored, &value, 1);
    if (stored > 1) {
        return false;
    }
    // The first matching row wins, so 1 gives row 0, "true", and 0 gives row 1, "false"; the other
    // spellings serve reading. The view points into a constant table and stays valid.
    for (size_t row = 0; row < std::size(bool_texts); ++row) {
        if (bool_values[row] == (stored == 1)) {
            out = bool_texts[row];
            return true;
        }
    }
    return false;
}

std::wstring& append_number(std::wstring& text, int value) {
    text += widen_ascii(int_to_text(value));
    return text;
}

std::wstring& operator<<(std::wstring& text, const wchar_t* more) {
    if (more != nullptr) {
        text += more;
    }
    return text;
}

std::string& operator<<(std::string& text, int value) {
    text += int_to_text(value);
    return text;
}

std::string& operator<<(std::string& text, const wchar_t* more) {
    if (more != nullptr) {
        text += device::encode_ansi(more);
    }
    return text;
}

std::string& operator<<(std::string& text, const char* more) {
    if (more != nullptr) {
        text += more;
    }
    return text;
}

// data() of a std::string is never null, so an empty value also returns a non-null end and counts
// as converted.
template <>
bool convert<std::string, std::wstring>(const std::string& value, std::wstring& out) {
    return ansi_text_to_wstring(out, value.data(), value.data() + value.size()) != nullptr;
}

template <>
bool convert<int, std::wstring>(const int& value, std::wstring& out) {
    out = widen_ascii(int_to_text(value));
    return true;
}

// A bool holding a byte other than 0 or 1 fails here and leaves out unchanged.
template <>
bool convert<bool, std::wstring>(const bool& value, std::wstring& out) {
    std::string_view text;
    if (!bool_to_text(text, value)) {
        return false;
    }
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace liba
