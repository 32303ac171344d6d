/*
 * Tests the table that maps keys to translated texts, filled from language files by the
 * constructor or by load(). One sample text holds the awkward line forms and serves the parsing,
 * encoding and missing-key tests. Lookups pass a default that differs from the expected text, so a
 * fallback is not mistaken for a hit.
 */
#include "foundation/string_translator.h"

#include <gtest/gtest.h>

#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TestHome;

// Lines differ in how key and text are parted. "key=  x" drops the equals sign and keeps both
// spaces, while "spaced = x" keeps the sign in the text. "joined=value" and "alone" have no text
// of their own and take the next line that is not empty. The literal is cut before "e \xE2"
// because a hex escape runs on over hex digits and would swallow the e.
const char kLanguage[] =
    "// English texts\n"
    "on_delete Delete the file?  \n"
    "on_delete_caption\tDelete\r\n"
    "key=  x\n"
    "spaced = x\n"
    "joined=value\n"
    "\n"
    "taken from here\n"
    "alone\n"
    "\n"
    "   next non-empty line\n"
    "twice first\n"
    "twice second\n"
    "//comment_key text\n"
    "gr\xC3\xBC\xC3\x9F"
    " Gr\xC3\xBC\xC3\x9F"
    "e \xE2\x82\xAC\n"
    "last_line_without_end end";

TEST(StringTranslator, ParsesKeysTextsAndComments) {
    TestHome home;
    TestHome::write(home.file("English.lng"), kLanguage);
    liba::StringTranslator t(L"%app_path%/English.lng");
    EXPECT_EQ(t.path(), L"%app_path%/English.lng");
    const struct {
        std::wstring key, text;
    } cases[] = {
        {L"on_delete", L"Delete the file?  "},
        {L"on_delete_caption", L"Delete"},
        {L"key", L"  x"},
        {L"spaced", L"= x"},
        {L"joined=value", L"taken from here"},
        {L"alone", L"next non-empty line"},
        {L"twice", L"second"},
        {L"gr\u00FC\u00DF", L"Gr\u00FC\u00DFe \u20AC"},
        {L"last_line_without_end", L"end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.translate(c.key, L"default"), c.text) << std::string(c.key.begin(), c.key.end());
    }
    EXPECT_EQ(t.translate(L"//comment_key", L"none"), L"none");
    EXPECT_EQ(t.translate(L"English", L"none"), L"none") << "a comment defines nothing";
    EXPECT_EQ(t.translate(L"On_Delete", L"case counts"), L"case counts");
    // Nine entries: the second "twice" replaces the first, and comments and lines used up as the
    // text of a key before them add none.
    EXPECT_EQ(t.size(), std::size(cases));
}

TEST(StringTranslator, Utf16AndAnsiFilesGiveTheSameTable) {
    TLX_REQUIRE_TOOL("iconv");
    TestHome home;
    const auto utf16 = testing_support::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, kLanguage);
    ASSERT_EQ(utf16.exit_code, 0);
    const auto cp1252 = testing_support::run_tool({"iconv", "-f", "UTF-8", "-t", "CP1252"}, kLanguage);
    ASSERT_EQ(cp1252.exit_code, 0);
    // iconv writes no byte order mark for UTF-16LE, so it is put in front by hand.
    TestHome::write(home.file("u16.lng"), "\xFF\xFE" + utf16.output);
    TestHome::write(home.file("u8.lng"), kLanguage);
    TestHome::write(home.file("ansi.lng"), cp1252.output);
    liba::StringTranslator a(device::decode_file_name(home.file("u16.lng")));
    liba::StringTranslator b(device::decode_file_name(home.file("u8.lng")));
    liba::StringTranslator c(device::decode_file_name(home.file("ansi.lng")));
    for (const auto* t : {&a, &c}) {
        EXPECT_EQ(t->size(), b.size());
        for (const wchar_t* key :
             {L"on_delete", L"key", L"alone", L"gr\u00FC\u00DF", L"last_line_without_end"}) {
            // The defaults differ on purpose: a key absent from both tables gives "?" against "!"
            // and fails instead of comparing equal.
            EXPECT_EQ(t->translate(key, L"?"), b.translate(key, L"!"));
        }
    }
}

TEST(StringTranslator, LoadAddsToTheTableAndAMissingFileChangesNothing) {
    TestHome home;
    TestHome::write(home.file("a.lng"), "one 1\ntwo 2\n");
    TestHome::write(home.file("b.lng"), "two zwei\nthree drei\n");
    liba::StringTranslator t;
    EXPECT_EQ(t.translate(L"one", L"fallback"), L"fallback");
    EXPECT_TRUE(t.load(device::decode_file_name(home.file("a.lng"))));
    // The second file overrides "two" and adds "three", while "one" stays from the first, giving
    // three entries.
    EXPECT_TRUE(t.load(device::decode_file_name(home.file("b.lng"))));
    EXPECT_EQ(t.translate(L"one", L""), L"1");
    EXPECT_EQ(t.translate(L"two", L""), L"zwei");
    EXPECT_EQ(t.translate(L"three", L""), L"drei");
    EXPECT_FALSE(t.load(device::decode_file_name(home.file("missing.lng"))));
    // A failed load() keeps the path of the last file that loaded. The constructor differs: below,
    // it keeps the path it was given even though nothing was read.
    EXPECT_EQ(t.path(), device::decode_file_name(home.file("b.lng")));
    EXPECT_EQ(t.size(), 3u);
    liba::StringTranslator missing(L"/no/such.lng");
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.path(), L"/no/such.lng");
    // A default given as a temporary stays usable: the result is a value of its own.
    const std::wstring& kept = missing.translate(L"k", std::wstring(L"temporary default"));
    EXPECT_EQ(kept, L"temporary default");
}

TEST(StringTranslator, ReportsEachKeyItDidNotFindOnce) {
    TestHome home;
    TestHome::write(home.file("English.lng"), kLanguage);
    liba::StringTranslator t(L"%app_path%/English.lng");
    t.translate(L"on_delete", L"");
    t.translate(L"on_save", L"");
    t.translate(L"On_Delete", L"");
    t.translate(L"on_save", L"given");
    // The list is sorted, not in order of lookup: on_save was asked for first, but capital O sorts
    // before small o. Giving a default does not stop a key from being listed.
    EXPECT_EQ(t.missing_keys(), (std::vector<std::wstring>{L"On_Delete", L"on_save"}));
    t.clear_missing_keys();
    t.translate(L"alone", L"");
    EXPECT_TRUE(t.missing_keys().empty());
}

}  // namespace
