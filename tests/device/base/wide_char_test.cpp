/*
 * Feeds a table of characters to is_space_char and lower_char, then checks equal_ignoring_case and
 * compare_ignoring_case on short strings. The one test sets the "C" locale first, so the results
 * for U+00C9 and U+0416 must come from the helpers themselves.
 */
#include "device/base/wide_char.h"

#include <clocale>

#include <gtest/gtest.h>

namespace {

TEST(WideChar, ClassesAndCaseFollowUnicodeWhateverTheLocale) {
    // The process locale stays "C" in tests; the helpers must not depend on it.
    std::setlocale(LC_ALL, "C");
    const struct {
        wchar_t c;
        bool space;
        wchar_t lower;
    } cases[] = {
        {L' ', true, L' '},
        {L'\t', true, L'\t'},
        {L'\r', true, L'\r'},
        {L'\n', true, L'\n'},
        {L'\v', true, L'\v'},
        {L'\f', true, L'\f'},
        {L'\u2003', true, L'\u2003'},
        {L'\u00A0', false, L'\u00A0'},
        {L'A', false, L'a'},
        {L'\u00C9', false, L'\u00E9'},
        {L'\u0416', false, L'\u0436'},
        {L'1', false, L'1'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device::is_space_char(c.c), c.space) << static_cast<int>(c.c);
        EXPECT_EQ(device::lower_char(c.c), c.lower) << static_cast<int>(c.c);
    }
    EXPECT_TRUE(device::equal_ignoring_case(L"Caf\u00C9.MP3", L"caf\u00E9.mp3"));
    EXPECT_FALSE(device::equal_ignoring_case(L"a", L"ab"));
    EXPECT_LT(device::compare_ignoring_case(L"alpha", L"Beta"), 0);
    // Both strings fold to "b", so comparing folded text alone would give 0. The tie goes to the
    // smaller original code, 0x42 for B before 0x62 for b.
    EXPECT_LT(device::compare_ignoring_case(L"B", L"b"), 0) << "a total order: case breaks ties";
    EXPECT_EQ(device::compare_ignoring_case(L"same", L"same"), 0);
    EXPECT_LT(device::compare_ignoring_case(L"ab", L"abc"), 0);
}

}  // namespace
