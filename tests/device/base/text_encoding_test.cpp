#include "device/base/text_encoding.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/outside_tool.h"

namespace {

using device::decode_ansi;

struct AnsiCase {
    const char* name;
    std::string bytes;
    std::wstring text;
};

TEST(TextEncoding, AnsiReadsUtf8ElseWindows1252) {
    const AnsiCase cases[] = {
        {"ascii", "abc", L"abc"},
        {"utf8 two-byte", "caf\xC3\xA9", L"caf\u00E9"},
        {"utf8 four-byte", "\xF0\x9F\x8E\xB5", L"\U0001F3B5"},
        {"cp1252 e-acute", "caf\xE9", L"caf\u00E9"},
        {"cp1252 euro and quotes", "\x80\x93\x94", L"\u20AC\u201C\u201D"},
        {"cp1252 undefined byte", "\x81", L"\u0081"},
        {"overlong utf8 is cp1252", "\xC0\xAF", L"\u00C0\u00AF"},
        {"utf8 surrogate is cp1252", "\xED\xA0\x80", L"\u00ED\u00A0\u20AC"},
        {"truncated utf8 is cp1252", "a\xE2\x82", L"a\u00E2\u201A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_ansi(c.bytes), c.text) << c.name;
    }
}

TEST(TextEncoding, Utf16RoundTripKeepsPairsAndLoneSurrogates) {
    const std::wstring text = L"a\u00E9\U0001F3B5z";
    const std::string bytes = device::encode_utf16le(text);
    EXPECT_EQ(bytes.size(), 2u * 5u);
    EXPECT_EQ(device::decode_utf16le(bytes), text);
    EXPECT_EQ(device::utf16_length(text), 5u);
    // A lone high surrogate followed by a plain character stays as it was.
    const std::string lone("\x00\xD8\x41\x00", 4);
    EXPECT_EQ(device::decode_utf16le(lone), std::wstring(L"\xD800"
                                                         L"A"));
    // An odd trailing byte is ignored.
    EXPECT_EQ(device::decode_utf16le(std::string("A\0B", 3)), L"A");
}

TEST(TextEncoding, FileNamesThatAreNotUtf8SurviveARoundTrip) {
    const std::string raw = "song-\xE9\xFF.wav";
    const std::wstring name = device::decode_file_name(raw);
    EXPECT_EQ(device::encode_file_name(name), raw);
    EXPECT_EQ(device::decode_file_name("caf\xC3\xA9"), L"caf\u00E9");
}

// The codecs agree with iconv on every Windows-1252 byte and on a mixed UTF-16LE text.
TEST(TextEncoding, AgreesWithIconv) {
    TLX_REQUIRE_TOOL("iconv");
    std::string all_high;
    for (int b = 0xA0; b <= 0xFF; ++b)
        all_high += static_cast<char>(b);
    for (int b : {0x80, 0x82, 0x8A, 0x99, 0x9F})
        all_high += static_cast<char>(b);
    const auto utf8 = testing_support::run_tool({"iconv", "-f", "CP1252", "-t", "UTF-8"}, all_high);
    ASSERT_EQ(utf8.exit_code, 0);
    EXPECT_EQ(device::encode_ansi(device::decode_cp1252(all_high)), utf8.output);

    const std::wstring text = L"Grie\u00DF \u20AC \U0001F3B5 \u4E2D";
    const auto utf16 =
        testing_support::run_tool({"iconv", "-f", "UTF-8", "-t", "UTF-16LE"}, device::encode_ansi(text));
    ASSERT_EQ(utf16.exit_code, 0);
    EXPECT_EQ(device::encode_utf16le(text), utf16.output);
    EXPECT_EQ(device::decode_utf16le(utf16.output), text);
}

// The last surrogate is refused in UTF-8 like the first; UTF-16LE that ends on a high surrogate (with or
// without an odd byte after it) keeps it as it is and reads nothing past the end.
TEST(TextEncoding, SurrogateEdges) {
    EXPECT_EQ(decode_ansi("\xED\xBF\xBF"), L"\u00ED\u00BF\u00BF");
    EXPECT_EQ(decode_ansi("a\xED\xB0\x80"), L"a\u00ED\u00B0\u20AC");
    EXPECT_FALSE(device::is_valid_utf8("\xED\xBF\xBF"));
    EXPECT_TRUE(device::is_valid_utf8("\xED\x9F\xBF"));  // U+D7FF, just below
    EXPECT_TRUE(device::is_valid_utf8("\xEE\x80\x80"));  // U+E000, just above

    for (const std::string& bytes : {std::string("A\0\x00\xD8", 4), std::string("A\0\xFF\xDB\xDC", 5)}) {
        // A copy on the heap of exactly these bytes, so a read past them is caught by the sanitizer.
        const std::vector<char> exact(bytes.begin(), bytes.end());
        const std::wstring text = device::decode_utf16le(std::string_view(exact.data(), exact.size()));
        ASSERT_EQ(text.size(), 2u) << bytes.size();
        EXPECT_EQ(text[0], L'A');
        EXPECT_EQ(static_cast<uint32_t>(text[1]), bytes.size() == 4 ? 0xD800u : 0xDBFFu);
    }
}

}  // namespace
