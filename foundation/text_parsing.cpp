/*
 * Reads integers, doubles, booleans, words and lines from a wide-text range [first, last). Each
 * reader returns the position where it stopped, so the caller can go on from there; the number and
 * boolean readers return null when nothing matched. The double reader also uses the integer reader
 * for its exponent. The convert specialisations wrap these readers for whole strings.
 */
#include "foundation/text_parsing.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

#include "foundation/text_conversion.h"

namespace liba {
namespace {

// Digits read into 64 bits stop growing here, well above every int, so no overflow can happen.
constexpr int64_t kSaturated = int64_t{1} << 40;

// Looks at *first without a check, so the range must not be empty; both number readers test that
// before calling.
const wchar_t* read_sign(bool& negative, const wchar_t* first) {
    negative = *first == L'-';
    return (*first == L'-' || *first == L'+') ? first + 1 : first;
}

// Appends the ASCII digits from first on; returns the position after them.
const wchar_t* copy_digits(std::string& out, const wchar_t* first, const wchar_t* last) {
    while (first != last && is_digit(*first)) {
        out += static_cast<char>(*first);
        ++first;
    }
    return first;
}

}  // namespace

bool is_space(wchar_t c) {
    // The set that glibc's iswspace gives in C.UTF-8 (a test checks it), fixed here so that the reading of
    // files never changes with the process locale.
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            // U+2007 is a no-break space and is left out, as are U+00A0 and U+202F, so a word may
            // contain them.
            return (c >= 0x2000 && c <= 0x200A && c != 0x2007);
    }
}

bool is_digit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

const wchar_t* skip_spaces(const wchar_t* first, const wchar_t* last) {
    while (first != last && is_space(*first)) {
        ++first;
    }
    return first;
}

const wchar_t* text_to_int(int& out, const wchar_t* first, const wchar_t* last) {
    if (first == last) {
        return nullptr;
    }
    first = skip_spaces(first, last);
    if (first == last) {
        return nullptr;
    }
    bool negative = false;
    first = read_sign(negative, first);
    if (first == last) {
        return nullptr;
    }
    int64_t value = 0;
    const wchar_t* digits = first;
    for (; first != last && is_digit(*first); ++first) {
        // The test comes before the multiplication: a value below 2^40 grows to about 1.1e13 at
        // most, far inside 64 bits. Later digits are still stepped over, so the returned position
        // lies after the whole number.
        if (value < kSaturated) {
            value = value * 10 + (*first - L'0');
        }
    }
    if (negative) {
        value = -value;
    }
    // Values beyond int stop at its limits: "99999999999" gives INT_MAX and "-99999999999" gives
    // INT_MIN.
    out = static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    // Without digits the result is null, yet out has been written: "-x" sets it to 0, while "" or
    // "-" returns earlier and leaves it alone. Callers must go by the result.
    return first != digits ? first : nullptr;
}

const wchar_t* text_to_double(double& out, const wchar_t* first, const wchar_t* last) {
    if (first == last) {
        return nullptr;
    }
    first = skip_spaces(first, last);
    if (first == last) {
        return nullptr;
    }
    bool negative = false;
    first = read_sign(negative, first);
    if (first == last) {
        return nullptr;
    }
    // Gather the number as ASCII text and let from_chars round it exactly; the exponent comes apart.
    std::string mantissa;
    first = copy_digits(mantissa, first, last);
    bool any_digit = !mantissa.empty();
    bool fraction_ends_text = false;
    if (first != last && *first == L'.') {
        mantissa += '.';
        const size_t before = mantissa.size();
        first = copy_digits(mantissa, first + 1, last);
        any_digit = any_digit || mantissa.size() > before;
        fraction_ends_text = first == last;
    }
    int exponent = 0;
    // text_to_int accepts blanks and a sign, so "1e 2" reads as 100. An "e" with no number after
    // it, as in "1e", fails the whole reading and leaves out unchanged.
    if (!fraction_ends_text && first != last && (*first == L'e' || *first == L'E')) {
        const wchar_t* after = text_to_int(exponent, first + 1, last);
        if (after == nullptr) {
            return nullptr;
        }
        first = after;
    }
    double value = 0.0;
    if (any_digit) {
        // The text is put together for from_chars: ".5e3" becomes "0.5e3" and gives 500, while
        // "2." becomes "2.e0" and gives 2.
        if (mantissa.front() == '.') {
            mantissa.insert(mantissa.begin(), '0');
        }
        mantissa += 'e';
        mantissa += int_to_text(exponent);
        const auto result = std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            // Too large or too small for a double: the limit the value heads for.
            value = exponent > 0 ? HUGE_VAL : 0.0;
        }
    }
    // The sign is applied last, so "-0" gives negative zero. A lone "." stores 0.0 but returns
    // null.
    out = negative ? -value : value;
    return any_digit ? first : nullptr;
}

// The whole range must equal a table row: blanks are not skipped, so " true" fails, and so does
// "tRUE".
const wchar_t* text_to_bool(bool& out, const wchar_t* first, const wchar_t* last) {
    const std::wstring_view text(first, static_cast<size_t>(last - first));
    for (size_t row = 0; row < std::size(bool_texts); ++row) {
        if (std::equal(text.begin(), text.end(), bool_texts[row].begin(), bool_texts[row].end())) {
            out = bool_values[row];
            return last;
        }
    }
    return nullptr;
}

// Leading blanks are not skipped: starting on one gives an empty word and returns first, so a loop
// must call skip_spaces between words or it never advances.
const wchar_t* read_word(std::wstring& out, const wchar_t* first, const wchar_t* last) {
    out.clear();
    const wchar_t* end = first;
    while (end != last && !is_space(*end)) {
        ++end;
    }
    out.assign(first, end);
    return end;
}

// The range must not lie inside out, which is cleared before the characters are copied.
const wchar_t* read_line(std::wstring& out, const wchar_t* first, const wchar_t* last) {
    out.clear();
    const wchar_t* end = first;
    while (end != last && *end != L'\r' && *end != L'\n') {
        ++end;
    }
    out.assign(first, end);
    if (end == last) {
        return last;
    }
    const wchar_t ending = *end++;
    // Two equal characters are two line ends: "a\n\nb" gives "a", an empty line, then "b", while
    // "a\r\nb" gives just "a" and "b".
    if (end != last && (*end == L'\r' || *end == L'\n') && *end != ending) {
        ++end;  // the other half of a CR LF or LF CR pair
    }
    return end;
}

template <>
bool convert<std::wstring, std::wstring>(const std::wstring& value, std::wstring& out) {
    out = value;
    return true;
}

// Only a null result fails, so text after the number is ignored: "12ab" converts to 12.
template <>
bool convert<std::wstring, int>(const std::wstring& value, int& out) {
    return text_to_int(out, value.data(), value.data() + value.size()) != nullptr;
}

template <>
bool convert<std::wstring, bool>(const std::wstring& value, bool& out) {
    return text_to_bool(out, value.data(), value.data() + value.size()) != nullptr;
}

}  // namespace liba
