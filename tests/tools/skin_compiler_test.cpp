// The skin compiler and its dump, checked by outside readers: zip tools for the archive and an
// independent Python reader of the skin format whose text must equal the dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_archive.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_skin.h"
#include "tools/skin-compiler/skin_source.h"
#include "tools/skin-compiler/skin_writer.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

// Checks skin compilation by two routes. Some tests run the built command-line tool on files in a
// temporary directory and compare its archive and dump with unzip, a Python checker and the
// program's own loading classes. Others call parse_skin_source and compile_skin in process, so
// they can read the collected messages and need no picture files. On that route parsing comes
// first, compiling follows, and one Diagnostics object gathers the messages of both steps.
const std::string kTool = TLX_BINARY_DIR "/tools/skin-compiler";
const std::string kPython = "/usr/bin/python3";
const std::string kChecker = TLX_SOURCE_DIR "/tests/tools/check_skin.py";

// Names chosen to test code-unit order: capitals before small letters, prefixes first, non-ASCII last.
const char* const kSource = R"(skin "Tamberlivoxen_500"
devices P
resolution 240 320
resolution 320 240
form Main
  point Size 240 268
  picture Background bg 0 0 4 4 236 264 240 268 stretch
  template btnOk Auto.Button
  control btnOk
    int a 1
    int B 2
    int Size 3
    int SizeX 4
    int "\u00c4" 5
    string Text "Caf\u00e9 \"quoted\" \\ back"
    color Normal #102030
    font Normal "14 1 0 0 Tahoma"
    font Small "10 0 0 0 Tahoma"
  end
  control aLower
  end
  control Zed
    point P -32768 32767
  end
end
form Settings
  point Size 240 268
end
form About
end
form "\u0416"
end
kind KindScroll
  int ScrollWidth 12
end
kind ButtonKind
  picture Normal btn 0 0 10 10
end
)";

// GoogleTest builds a new fixture object for each test, so a test must compile what it needs
// itself and cannot count on output from an earlier one.
class SkinCompilerTest : public ::testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running, so without the built tool even the
    // tests that call the library in process are skipped.
    void SetUp() override {
        if (!std::filesystem::exists(kTool)) {
            GTEST_SKIP() << "the skin-compiler tool is not built";
        }
        write("bg.gif", "GIF89a");
        write("btn.bmp", "BM");
        write("btn_x2.bmp", "BM2");
        write("bg_1.png", "PNG");
        write("skin.skinsrc", kSource);
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of this statement, so a tool
        // started next reads the whole file. Binary mode keeps the bytes as given.
        std::ofstream(m_dir.file(name), std::ios::binary) << text;
    }
    int compile(const std::string& source, const std::string& output,
                const std::vector<std::string>& flags = {}) {
        std::vector<std::string> argv = {kTool, "compile", m_dir.file(source), m_dir.file(output)};
        argv.insert(argv.end(), flags.begin(), flags.end());
        return run_tool(argv).exit_code;
    }
    TempDir m_dir;
};

TEST_F(SkinCompilerTest, DumpAgreesWithTheIndependentReader) {
    // Each pass overwrites Main.skin, so the dump and the checker must both read it before the
    // next set of flags is compiled.
    for (const std::vector<std::string>& flags : {std::vector<std::string>{}, {"--plain"}}) {
        ASSERT_EQ(compile("skin.skinsrc", "Main.skin", flags), 0);
        const auto dump = run_tool({kTool, "dump", m_dir.file("Main.skin")});
        ASSERT_EQ(dump.exit_code, 0);
        const auto python = run_tool({kPython, kChecker, m_dir.file("Main.skin")});
        EXPECT_EQ(python.exit_code, 0) << "the Python reader found a broken ordering or text rule";
        EXPECT_EQ(python.output, dump.output);
        EXPECT_NE(dump.output.find("  control @"), std::string::npos);
        EXPECT_NE(dump.output.find("string \"Text\" \"Caf\\u00E9 \\u0022quoted\\u0022 \\u005C back\""),
                  std::string::npos)
            << dump.output;
    }
}

TEST_F(SkinCompilerTest, ArchiveHoldsStoredDataThenPictures) {
    ASSERT_EQ(compile("skin.skinsrc", "Main.skin"), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("bg_1.png"))) << "PNG pictures are copied beside the skin";
    if (testing_support::find_tool("unzip").empty()) {
        GTEST_SKIP() << "outside tool 'unzip' is not installed";
    }
    EXPECT_EQ(run_tool({"unzip", "-tq", m_dir.file("Main.skin")}).exit_code, 0);
    const auto listing = run_tool({"unzip", "-Z1", m_dir.file("Main.skin")});
    // The listing keeps archive order, which pins the data entry, named after the output file, to
    // the front. btn_x2.bmp is packed although the source names only btn, and the PNG bg_1.png is
    // not an entry.
    EXPECT_EQ(listing.output, "Main.skin\nbg.gif\nbtn.bmp\nbtn_x2.bmp\n");
    const auto verbose = run_tool({"unzip", "-Zv", m_dir.file("Main.skin")});
    // Both checks are needed: the first would also pass on empty output, and the second alone
    // would allow a mix of stored and deflated entries.
    EXPECT_EQ(verbose.output.find("deflated"), std::string::npos);
    EXPECT_NE(verbose.output.find("none (stored)"), std::string::npos);
}

TEST_F(SkinCompilerTest, CompiledSkinLoadsInTheProgram) {
    ASSERT_EQ(compile("skin.skinsrc", "Main.skin"), 0);
    const std::wstring path = device::decode_file_name(m_dir.file("Main.skin"));
    // The source lists only 240x320 and 320x240, yet 480x640, exactly twice the first, must be
    // accepted too.
    EXPECT_TRUE(skinner::check_skin_file_version(path, L"Tamberlivoxen_500", {480, 640}));
    skinner::Properties properties(path, {240, 320});
    ASSERT_TRUE(properties.skin().is_valid());
    // Size is a prefix of SizeX, and the next name lies beyond ASCII, so these lookups catch a
    // search that stops at the shorter name or orders names differently from the writer.
    EXPECT_EQ(properties.get_int(L"Main", L"btnOk", L"SizeX", 0), 4);
    EXPECT_EQ(properties.get_int(L"Main", L"btnOk", L"\u00c4", 0), 5);
    EXPECT_EQ(properties.get_text(L"Main", L"btnOk", L"Text", L""), L"Caf\u00e9 \"quoted\" \\ back");
    // These are the two ends of the signed 16-bit range, so a lost sign or a narrower store would
    // show here.
    EXPECT_EQ(properties.get_point(L"Main", L"Zed", L"P", {}), (skinner::SkinPoint{-32768, 32767}));
    EXPECT_EQ(properties.get_font(L"Main", L"btnOk", L"Small", {}).description, L"10 0 0 0 Tahoma");
    // A kind belongs to no form: it is looked up with an empty form name and its own name in the
    // control's place.
    EXPECT_EQ(properties.get_picture(L"", L"ButtonKind", L"Normal", {}).name, L"btn");
    EXPECT_EQ(properties.get_template(L"Main", 0),
              (std::pair<std::wstring, std::wstring>{L"btnOk", L"Auto.Button"}));
}

TEST_F(SkinCompilerTest, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        std::string source;
    };
    // The list takes indexes 0 to 255 with p0 to p255, so the form's picture Late would need index
    // 256, the first one that is refused.
    std::string many_pictures = "skin S\npictures";
    for (int i = 0; i < 256; ++i) {
        many_pictures += " p" + std::to_string(i);
    }
    many_pictures += "\nform F\n picture Late late 0 0 1 1\nend\n";
    // The number at the end makes each value different, so sharing equal texts cannot shrink the
    // pool. The values come to 39,690 characters, or 79,380 bytes at two bytes each, which is past
    // 65,536.
    std::string big_pool = "skin S\nform F\n";
    for (int i = 0; i < 1200; ++i) {
        big_pool += " string S" + std::to_string(i) + " " + std::string(30, 'x') + std::to_string(i) + "\n";
    }
    big_pool += "end\n";
    std::string resolutions = "skin S\n";
    for (int i = 0; i < 33; ++i) {
        resolutions += "resolution 1 1\n";
    }
    // The zero-character case passes its length, 54, because a string built from the bare literal
    // would end at the embedded zero and lose the fault under test. Whoever edits that text must
    // count again, with the zero as one character.
    const Case cases[] = {
        {"no skin line", "form F\nend\n"},
        {"name too long", "skin " + std::string(32, 'n') + "\n"},
        {"point out of range", "skin S\nform F\n point P 40000 0\nend\n"},
        {"integer out of range", "skin S\nform F\n int I 2147483648\nend\n"},
        {"duplicate form", "skin S\nform F\nend\nform F\nend\n"},
        {"duplicate property", "skin S\nform F\n int I 1\n int I 2\nend\n"},
        {"duplicate control", "skin S\nform F\n control C\n end\n control C\n end\nend\n"},
        {"unknown type", "skin S\nform F\n float F 1\nend\n"},
        {"control outside a form", "skin S\nkind K\n control C\n end\nend\n"},
        {"missing end", "skin S\nform F\n"},
        {"33 resolutions", resolutions},
        {"picture index past 255", many_pictures},
        {"short texts past 64 KiB", big_pool},
        // A zero inside a picture name would split it in the packed list and shift every later name.
        {"zero character", std::string("skin S\nform F\n picture P a\0b 0 0 1 1\n font N \"14\"\nend\n", 54)},
    };
    for (const Case& c : cases) {
        skinc::Diagnostics diagnostics;
        const skinc::SkinSource source = skinc::parse_skin_source(c.source, "t", diagnostics);
        // Some limits are found while parsing and others only while compiling. A source that
        // failed to parse is not compiled; an error from either step satisfies the case.
        if (diagnostics.ok()) {
            skinc::compile_skin(source, diagnostics);
        }
        EXPECT_FALSE(diagnostics.ok()) << c.what;
    }
}

// Sources are UTF-8. A sequence that is not (an overlong form of U+0000, the fuzzer's case, would split a
// picture name as a zero does and shift every later name) is refused with its line; so are escapes
// that would put a zero or half a surrogate pair into a name. Well-formed characters of every length
// stay as they are.
TEST_F(SkinCompilerTest, RefusesMalformedUtf8AndBrokenEscapesWithTheirLine) {
    // In the first entry the literal is split after \x80 because a hexadecimal escape takes in
    // every hex digit that follows, and the b of the name would become part of it.
    const struct {
        const char* what;
        std::string line;
        const char* message;
    } refused[] = {
        {"overlong U+0000 (the fuzzer's input)",
         "pictures one a\xF0\x80\x80\x80"
         "b two",
         "malformed UTF-8"},
        {"overlong two bytes", "pictures a\xC0\x80", "malformed UTF-8"},
        {"overlong three bytes", "pictures a\xE0\x80\xAF", "malformed UTF-8"},
        {"cut short", "pictures a\xE2\x82", "malformed UTF-8"},
        {"stray continuation", "pictures a\x80", "malformed UTF-8"},
        {"Windows-1252", "pictures caf\xE9", "malformed UTF-8"},
        {"surrogate", "pictures \xED\xA0\x80", "malformed UTF-8"},
        {"beyond U+10FFFF", "pictures \xF4\x90\x80\x80", "malformed UTF-8"},
        {"escaped zero", "pictures \"a\\u0000b\"", "a zero character"},
        {"escape without digits", "pictures \"a\\uzz\"", "four hexadecimal digits"},
        {"lone first half", "pictures \"\\uD83C\"", "second half"},
        {"lone second half", "pictures \"\\uDFB5\"", "without the first"},
    };
    for (const auto& c : refused) {
        skinc::Diagnostics diagnostics;
        skinc::parse_skin_source("skin S\n" + c.line + "\n", "t.skinsrc", diagnostics);
        ASSERT_FALSE(diagnostics.ok()) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The line is 2 because each bad line is placed right after the skin line.
        EXPECT_EQ(diagnostics.errors[0].rfind("t.skinsrc:2: error: ", 0), 0u)
            << c.what << ": " << diagnostics.errors[0];
        EXPECT_NE(diagnostics.errors[0].find(c.message), std::string::npos)
            << c.what << ": " << diagnostics.errors[0];
    }
    skinc::Diagnostics diagnostics;
    // The names cover sequences of two, three and four bytes, then the same kind of characters as
    // escapes. The pair D83C DFB5 joins to 0x10000 + 0x3C * 0x400 + 0x3B5 = U+1F3B5, the character
    // that F0 9F 8E B5 encodes directly.
    const skinc::SkinSource source = skinc::parse_skin_source(
        "skin S\npictures caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \"\\u00e9\\uD83C\\uDFB5\"\n", "t.skinsrc",
        diagnostics);
    ASSERT_TRUE(diagnostics.ok()) << diagnostics.errors[0];
    const skinc::CompiledSkin compiled = skinc::compile_skin(source, diagnostics);
    ASSERT_TRUE(diagnostics.ok());
    EXPECT_EQ(compiled.pictures,
              (std::vector<std::u16string>{u"caf\u00e9", u"\u20ac", u"\U0001F3B5", u"\u00e9\U0001F3B5"}));
}

TEST_F(SkinCompilerTest, MissingPictureIsAnErrorUnlessAllowed) {
    write("missing.skinsrc", "skin S\nform F\n picture P nowhere 0 0 1 1\nend\n");
    EXPECT_EQ(compile("missing.skinsrc", "M.skin"), 1);
    // The same source compiles once the flag is given, so the absent picture file is the only
    // reason for the exit code 1 above.
    EXPECT_EQ(compile("missing.skinsrc", "M.skin", {"--allow-missing-pictures"}), 0);
}

TEST_F(SkinCompilerTest, WarnsForFormNamesThatBeginWithAnother) {
    skinc::Diagnostics diagnostics;
    const auto source = skinc::parse_skin_source(
        "skin S\nform Main\nend\nform MainExplorer\nend\nform MainExplorerWide\nend\nform Other\nend\n", "t",
        diagnostics);
    skinc::compile_skin(source, diagnostics);
    ASSERT_TRUE(diagnostics.ok());
    // One warning is due for each pair, not each form: MainExplorer begins with Main, and
    // MainExplorerWide begins with both Main and MainExplorer. Warnings leave ok() true.
    ASSERT_EQ(diagnostics.warnings.size(), 3u);
    EXPECT_NE(diagnostics.warnings[0].find("\"MainExplorer\" begins with the name of form \"Main\""),
              std::string::npos)
        << diagnostics.warnings[0];
}

TEST_F(SkinCompilerTest, OutputIsReproducible) {
    ASSERT_EQ(compile("skin.skinsrc", "A.skin"), 0);
    ASSERT_EQ(compile("skin.skinsrc", "B.skin"), 0);
    auto read = [&](const std::string& name) {
        std::ifstream in(m_dir.file(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string a = read("A.skin");
    std::string b = read("B.skin");
    // The data entry is named after the output file; everything else is byte-identical.
    ASSERT_EQ(a.size(), b.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        differences += a[i] != b[i];
    }
    // A zip archive holds an entry's name twice, in its local header and in the central directory.
    // A.skin and B.skin differ in one letter, hence two bytes; both names must stay equally long
    // or the sizes would differ.
    EXPECT_EQ(differences, 2u);
}

// Uses no fixture, since it reads a skin that the build made from the project's data instead of
// compiling one here.
TEST(BuiltSkins, DataSkinsAreCompiledIntoTheBuildTree) {
    const std::string path = TLX_BINARY_DIR "/test-skins/Test/Test.skin";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << "the skins target has not been built";
    }
    EXPECT_TRUE(
        skinner::check_skin_file_version(device::decode_file_name(path), L"Tamberlivoxen_500", {240, 320}));
    skinner::Properties properties(device::decode_file_name(path), {240, 320});
    EXPECT_TRUE(properties.skin().is_valid());
    EXPECT_EQ(properties.get_point(L"Test", L"btnOk", L"Size", {}), (skinner::SkinPoint{100, 30}));
    const auto python = run_tool({kPython, kChecker, path});
    EXPECT_EQ(python.exit_code, 0);
    EXPECT_EQ(python.output, run_tool({kTool, "dump", path}).output);
}

}  // namespace
