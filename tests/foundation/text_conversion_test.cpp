/*
 * Tests conversion between narrow and wide text, and from numbers and booleans to text. Narrow
 * input is read as UTF-8 if it is valid and as Windows-1252 otherwise; narrow output is UTF-8.
 * Expected values come from fixed tables and, as a second opinion, from the C library's printf and
 * the iconv tool. The locale test changes a setting of the whole process and has to put it back
 * before it ends.
 */
#include "foundation/text_conversion.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/outside_tool.h"

namespace {

using liba::operator<<;

std::wstring widen(const std::string& bytes) {
    // Starting with "old" shows that the conversion replaces the target, unlike to_wstring with a
    // target, which appends. A null result would mean failure.
    std::wstring out = L"old";
    EXPECT_NE(liba::ansi_text_to_wstring(out, bytes.data(), bytes.data() + bytes.size()), nullptr);
    return out;
}

std::string narrow(const std::wstring& text) {
    std::string out = "old";
    EXPECT_NE(liba::text_to_ansi_string(out, text.data(), text.data() + text.size()), nullptr);
    return out;
}

TEST(TextConversion, NarrowAndWideTextKeepEveryCharacter) {
    const struct {
        const char* name;
        std::string bytes;
        std::wstring text;
    } table[] = {
        {"empty", "", L""},
        {"ascii", "Record 1", L"Record 1"},
        // Multi-byte UTF-8 gives fewer characters than bytes, and no padding at the end.
        {"utf8",
         "Stra\xC3\x9F"
         "e \xE2\x82\xAC",
         L"Stra\u00DFe \u20AC"},
        {"utf8 beyond 16 bits", "\xF0\x9F\x8E\xA4!", L"\U0001F3A4!"},
        // Bytes that are not UTF-8 are Windows-1252, all of the text.
        {"cp1252", "Caf\xE9 \x80 \x93q\x94", L"Caf\u00E9 \u20AC \u201Cq\u201D"},
    };
    for (const auto& row : table) {
        // The utf8 row has 11 bytes but 8 characters: the sharp s takes two bytes and the euro
        // sign three. In the cp1252 row, E9 followed by a space is not valid UTF-8, so the whole
        // text is read as Windows-1252 and 80 becomes the euro sign.
        EXPECT_EQ(widen(row.bytes), row.text) << row.name;
    }
    // Writing is UTF-8 and may take more bytes than characters.
    EXPECT_EQ(narrow(L"Stra\u00DFe \u20AC"),
              "Stra\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(narrow(L""), "");
    EXPECT_EQ(narrow(L"\U0001F3A4"), "\xF0\x9F\x8E\xA4");

    std::wstring out = L"a";
    liba::to_wstring(out, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(out, L"a\u00E9t\u00E9");  // appends
    // A null pointer counts as empty text and adds nothing.
    liba::to_wstring(out, nullptr);
    EXPECT_EQ(out, L"a\u00E9t\u00E9");
    EXPECT_EQ(liba::to_wstring("x"), L"x");
    std::wstring converted;
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template arguments.
    EXPECT_TRUE((liba::convert<std::string, std::wstring>("\xC3\xA9", converted)));
    EXPECT_EQ(converted, L"\u00E9");
}

TEST(TextConversion, RangesAndViews) {
    const wchar_t* wide = L"abcdef";
    std::wstring w;
    // The range excludes its end: characters 1 to 3 are converted, and the returned pointer is
    // where reading stopped.
    EXPECT_EQ(liba::text_to_wstring(w, wide + 1, wide + 4), wide + 4);
    EXPECT_EQ(w, L"bcd");
    const char* bytes = "abcdef";
    std::string s;
    EXPECT_EQ(liba::text_to_string(s, bytes + 2, bytes + 6), bytes + 6);
    EXPECT_EQ(s, "cdef");
    std::wstring_view wv;
    EXPECT_TRUE(liba::wide_text_view(wv, L"hello"));
    EXPECT_EQ(wv.size(), 5u);
    std::string_view nv = "x";
    // Null is accepted here too, and the old "x" must not remain in the view.
    EXPECT_TRUE(liba::narrow_text_view(nv, nullptr));
    EXPECT_TRUE(nv.empty());
}

TEST(TextConversion, NumbersAsCText) {
    EXPECT_EQ(liba::int_to_text(0), "0");
    // Written as a subtraction because 2147483648 does not fit an int. The value also has no
    // positive counterpart in int, so the digits cannot come from simply negating it.
    EXPECT_EQ(liba::int_to_text(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(liba::long_to_text(9000000000L), "9000000000");
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {0.0, "0.000000"},
        {0.5, "0.500000"},
        {-1.25, "-1.250000"},
        {1e-7, "0.000000"},
        {0.0000005, "0.000000"},
        {2.0000005, "2.000001"},  // binary values
        {123456789.125, "123456789.125000"},
        {1e20, "100000000000000000000.000000"},
    };
    for (const auto& row : doubles) {
        // Rounding follows the stored binary value, not the decimal in the source. 0.0000005 is
        // stored slightly below the half and gives 0.000000, while 2.0000005 is stored slightly
        // above it and gives 2.000001.
        EXPECT_EQ(liba::double_to_text(row.value), row.text) << row.text;
        // The same as the C library's "%f" in the C locale.
        char expected[64];
        std::snprintf(expected, sizeof expected, "%f", row.value);
        EXPECT_EQ(liba::double_to_text(row.value), expected);
    }
    // The largest double has 309 digits before the point; the point and six decimals add 7. A
    // small fixed buffer would not hold it.
    EXPECT_EQ(liba::double_to_text(1.7976931348623157e308).size(), 309u + 7u);
    std::string out;
    EXPECT_TRUE(liba::double_to_text(out, 3.0));
    EXPECT_EQ(out, "3.000000");
    std::wstring wide;
    EXPECT_TRUE((liba::convert<int, std::wstring>(-42, wide)));
    EXPECT_EQ(wide, L"-42");
}

TEST(TextConversion, NumbersIgnoreTheProcessLocale) {
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : locales) {
        // setlocale returns null for a locale that is not installed and leaves the current one
        // alone, so the skip below needs no reset.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP()
            << "no locale with a decimal comma is installed (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    }
    char c_library[32];
    // Shows that the chosen locale really prints a comma; without that, the check on
    // double_to_text would prove nothing.
    std::snprintf(c_library, sizeof c_library, "%.1f", 2.5);
    const std::string formatted = liba::double_to_text(2.5);
    // Reset before the checks, once both texts have been made, so later tests run in the C locale
    // whatever the outcome.
    std::setlocale(LC_ALL, "C");
    EXPECT_STREQ(c_library, "2,5") << chosen << " does not use a decimal comma";
    EXPECT_EQ(formatted, "2.500000");
}

TEST(TextConversion, BooleansAndAppending) {
    std::string_view text;
    EXPECT_TRUE(liba::bool_to_text(text, true));
    EXPECT_EQ(text, "true");
    EXPECT_TRUE(liba::bool_to_text(text, false));
    EXPECT_EQ(text, "false");
    std::wstring wide;
    EXPECT_TRUE((liba::convert<bool, std::wstring>(true, wide)));
    EXPECT_EQ(wide, L"true");

    std::wstring w = L"n=";
    liba::append_number(w, -5) << L"/" << L"x";
    EXPECT_EQ(w, L"n=-5/x");
    std::string s = "v";
    // These operators are found through the using declaration above, since lookup by argument type
    // searches only std here. The wide character is appended as two UTF-8 bytes, and the null
    // pointer adds nothing.
    s << 12 << " " << L"\u00E9" << static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "v12 \xC3\xA9");
}

// Our reading of ANSI bytes agrees with iconv: valid UTF-8 as UTF-8, anything else as CP1252.
TEST(TextConversion, AgreesWithIconv) {
    TLX_REQUIRE_TOOL("iconv");
    const std::string cp1252 = "Gr\xFC\xDF \x80\x85\x91\x92\x9C \xE0\xFF";
    const auto from_cp1252 = testing_support::run_tool({"iconv", "-f", "CP1252", "-t", "UTF-8"}, cp1252);
    ASSERT_EQ(from_cp1252.exit_code, 0);
    // FC cannot occur in UTF-8, so widen takes the Windows-1252 route and narrow then writes
    // UTF-8, the same path iconv was asked to take.
    EXPECT_EQ(narrow(widen(cp1252)), from_cp1252.output);

    const std::wstring text = L"\u00C5ngstr\u00F6m \u0416 \u4E2D\u6587 \U0001D11E";
    const auto as_utf16 = testing_support::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, narrow(text));
    ASSERT_EQ(as_utf16.exit_code, 0);
    const auto back = testing_support::run_tool({"iconv", "-f", "UTF-16LE", "-t", "UTF-8"}, as_utf16.output);
    ASSERT_EQ(back.exit_code, 0);
    EXPECT_EQ(widen(back.output), text);
    // The text has 15 characters. The last lies beyond 16 bits and needs two units, which makes 16
    // units of 2 bytes, or 32 bytes.
    EXPECT_EQ(as_utf16.output.size(), 2u * 16u);  // the G clef takes a surrogate pair
}

}  // namespace
