#include "foundation/text_parsing.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <random>
#include <string>

namespace {

// Runs a reader over a whole text; `stop` is where it stopped (-1 for null).
template <class T, class Reader>
T read(Reader reader, const std::wstring& text, T initial, int& stop) {
    T out = initial;
    const wchar_t* end = reader(out, text.data(), text.data() + text.size());
    stop = end ? static_cast<int>(end - text.data()) : -1;
    return out;
}

TEST(TextParsing, IntegersWithSignsSpacesAndTrailingText) {
    const struct {
        std::wstring text;
        int value;  // 77 = left untouched
        int stop;
    } table[] = {
        {L"  -12x", -12, 5},
        {L"x", 0, -1},   // written as 0, failure
        {L"-", 77, -1},  // lone sign: untouched
        {L"", 77, -1},
        {L" \t ", 77, -1},
        {L"+7", 7, 2},
        {L"-x", 0, -1},
        {L"\u3000\u2003 42 ", 42, 5},  // Unicode spaces count
        {L"\u00A042", 0, -1},          // a no-break space does not
        {L"007", 7, 3},
        {L"12 34", 12, 2},
        {L"--1", 0, -1},
        // Out of range: saturates, and every digit is still consumed.
        {L"2147483647", INT_MAX, 10},
        {L"2147483648", INT_MAX, 10},
        {L"-2147483648", INT_MIN, 11},
        {L"-2147483649", INT_MIN, 11},
        {L"99999999999999999999999999z", INT_MAX, 26},
        // Only ASCII digits are digits: Arabic-Indic, fullwidth and superscript ones end the number.
        {L"\u0661\u0662", 0, -1},
        {L"4\uFF15", 4, 1},
        {L"3\u00B2", 3, 1},
    };
    for (const auto& row : table) {
        int stop = 0;
        EXPECT_EQ(read<int>(liba::text_to_int, row.text, 77, stop), row.value)
            << testing::PrintToString(row.text);
        EXPECT_EQ(stop, row.stop) << testing::PrintToString(row.text);
    }
}

TEST(TextParsing, Doubles) {
    const struct {
        std::wstring text;
        double value;  // 77 = left untouched
        int stop;
    } table[] = {
        {L"2.5e2", 250.0, 5},   {L"1e", 77.0, -1},     {L".5", 0.5, 2},         {L"-0.25", -0.25, 5},
        {L" 3.", 3.0, 3},       {L"1.5E-1x", 0.15, 6}, {L"1e+3", 1000.0, 4},    {L"1ex", 77.0, -1},
        {L"x", 0.0, -1},        {L".", 0.0, -1},       {L"-", 77.0, -1},        {L"", 77.0, -1},
        {L"2.5e", 77.0, -1},  // an exponent mark with no exponent fails
        {L"2.5", 2.5, 3},     // a fraction running to the end ends the number there
        {L"0.1", 0.1, 3},       {L"12,5", 12.0, 2},    {L"1e400", HUGE_VAL, 5}, {L"1e-400", 0.0, 6},
        {L"1e 2", 100.0, 4},  // the exponent is read like any integer, spaces first
        {L"\u0663.5", 0.0, -1},
    };
    for (const auto& row : table) {
        int stop = 0;
        const double value = read<double>(liba::text_to_double, row.text, 77.0, stop);
        EXPECT_EQ(value, row.value) << testing::PrintToString(row.text);
        EXPECT_EQ(stop, row.stop) << testing::PrintToString(row.text);
    }
    // Exactly rounded, as the C library reads the same text.
    int stop = 0;
    EXPECT_EQ(read<double>(liba::text_to_double, L"2.675", 0.0, stop), 2.675);
    EXPECT_EQ(read<double>(liba::text_to_double, L"123456.789e-3", 0.0, stop), 123.456789);
}

// Random numbers written by the C library in several forms read back to what strtod gives.
TEST(TextParsing, DoublesAgreeWithStrtod) {
    std::mt19937_64 random(20071);
    const char* formats[] = {"%.17g", "%.3f", "%.10e", "%.1f", "%g"};
    for (int i = 0; i < 3000; ++i) {
        const double magnitude =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150);
        char text[64];
        std::snprintf(text, sizeof text, formats[i % 5], (i & 1) ? -magnitude : magnitude);
        const std::string narrow(text);
        const std::wstring wide(narrow.begin(), narrow.end());
        int stop = 0;
        const double ours = read<double>(liba::text_to_double, wide, 0.0, stop);
        EXPECT_EQ(ours, std::strtod(text, nullptr)) << text;
        EXPECT_EQ(stop, static_cast<int>(wide.size())) << text;
    }
}

TEST(TextParsing, DecimalPointIgnoresTheProcessLocale) {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    }
    int stop = 0;
    const double value = read<double>(liba::text_to_double, L"2.5", 0.0, stop);
    const double comma = read<double>(liba::text_to_double, L"2,5", 0.0, stop);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(comma, 2.0);
}

TEST(TextParsing, BooleansMatchTheWholeTextExactly) {
    const struct {
        std::wstring text;
        bool ok;
        bool value;
    } table[] = {
        {L"true", true, true},    {L"True", true, true},    {L"TRUE", true, true},   {L"1", true, true},
        {L"false", true, false},  {L"FALSE", true, false},  {L"0", true, false},     {L"yes", false, false},
        {L"true ", false, false}, {L" true", false, false}, {L"tRUE", false, false}, {L"", false, false},
    };
    for (const auto& row : table) {
        bool out = !row.value;
        EXPECT_EQ((liba::convert<std::wstring, bool>(row.text, out)), row.ok)
            << testing::PrintToString(row.text);
        EXPECT_EQ(out, row.ok ? row.value : !row.value);  // untouched on failure
    }
}

TEST(TextParsing, ConvertToInt) {
    int out = 5;
    EXPECT_TRUE((liba::convert<std::wstring, int>(L" 12 apples", out)));
    EXPECT_EQ(out, 12);
    EXPECT_FALSE((liba::convert<std::wstring, int>(L"abc", out)));
    EXPECT_EQ(out, 0);
    out = 5;
    EXPECT_FALSE((liba::convert<std::wstring, int>(L"  ", out)));
    EXPECT_EQ(out, 5);
    std::wstring copy;
    EXPECT_TRUE((liba::convert<std::wstring, std::wstring>(L"x y", copy)));
    EXPECT_EQ(copy, L"x y");
}

TEST(TextParsing, WordsAndLines) {
    std::wstring word = L"old";
    const std::wstring text = L"alpha beta";
    const wchar_t* end = text.data() + text.size();
    const wchar_t* at = liba::read_word(word, text.data(), end);
    EXPECT_EQ(word, L"alpha");
    EXPECT_EQ(at - text.data(), 5);
    at = liba::read_word(word, at, end);  // no skipping: a word that starts at a space is empty
    EXPECT_EQ(word, L"");
    at = liba::read_word(word, liba::skip_spaces(at, end), end);
    EXPECT_EQ(word, L"beta");
    EXPECT_EQ(at, end);

    const struct {
        std::wstring text;
        std::wstring line;
        int stop;
    } lines[] = {
        {L"a\r\nb", L"a", 3}, {L"a\n\rb", L"a", 3}, {L"a\r\rb", L"a", 2},
        {L"a\n\nb", L"a", 2}, {L"a\rb", L"a", 2},   {L"abc", L"abc", 3},
        {L"\nb", L"", 1},     {L"a\r", L"a", 2},    {L"", L"", 0},
    };
    for (const auto& row : lines) {
        std::wstring line = L"old";
        const wchar_t* stop = liba::read_line(line, row.text.data(), row.text.data() + row.text.size());
        EXPECT_EQ(line, row.line) << testing::PrintToString(row.text);
        EXPECT_EQ(stop - row.text.data(), row.stop) << testing::PrintToString(row.text);
    }
}

// Our fixed space set is what glibc's C.UTF-8 calls a space, and ASCII digits are all it calls digits.
TEST(TextParsing, SpacesAndDigitsMatchCUtf8) {
    locale_t c_utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (c_utf8 == static_cast<locale_t>(0)) {
        GTEST_SKIP() << "C.UTF-8 is not available";
    }
    for (wchar_t c = 0; c < 0x30000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        ASSERT_EQ(liba::is_space(c), iswspace_l(static_cast<wint_t>(c), c_utf8) != 0) << static_cast<int>(c);
        ASSERT_EQ(liba::is_digit(c), iswdigit_l(static_cast<wint_t>(c), c_utf8) != 0) << static_cast<int>(c);
    }
    freelocale(c_utf8);
}

}  // namespace
