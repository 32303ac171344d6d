/*
 * Lowers, classifies and compares wide characters through one lazily made locale object, leaving
 * the process locale alone. Both comparisons go through lower_char, so they agree on which
 * characters differ only in case. If no locale object can be made, ASCII rules still apply.
 */
#include "device/base/wide_char.h"

#include <locale.h>
#include <wctype.h>

namespace device {
namespace {

// Made once; a locale object is safe to share between threads for classification.
locale_t utf8_locale() {
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) {
            l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        }
        return l;
    }();
    return locale;
}

}  // namespace

wchar_t lower_char(wchar_t c) {
    // ASCII, most of every name, without the locale's tables (which give the same).
    if (c >= 0 && c < 0x80) {
        return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    }
    const locale_t l = utf8_locale();
    if (!l) {
        return c;
    }
    return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), l));
}

// Maps character by character, so the length stays the same and positions in the result match
// those in the input.
std::wstring lower_text(std::wstring_view text) {
    std::wstring out(text);
    for (auto& c : out) {
        c = lower_char(c);
    }
    return out;
}

bool is_space_char(wchar_t c) {
    const locale_t l = utf8_locale();
    if (!l) {
        return c == L' ' || (c >= L'\t' && c <= L'\r');
    }
    return iswspace_l(static_cast<wint_t>(c), l) != 0;
}

bool equal_ignoring_case(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The exact test comes first so that identical characters skip the lowering.
        if (a[i] != b[i] && lower_char(a[i]) != lower_char(b[i])) {
            return false;
        }
    }
    return true;
}

int compare_ignoring_case(std::wstring_view a, std::wstring_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t la = lower_char(a[i]);
        const wchar_t lb = lower_char(b[i]);
        if (la != lb) {
            return la < lb ? -1 : 1;
        }
    }
    // With equal lowered prefixes the shorter text comes first: "ab" before "ABC".
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // Texts that equal_ignoring_case calls equal may still be ordered here: "A" against "a" gives
    // -1.
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

}  // namespace device
