/*
 * Exercises XmlDocument through real files in a temporary folder: reading, typed attributes,
 * building, editing, saving and refusing bad input. The helpers write raw bytes and load them
 * back, so a test controls exactly what the parser sees. An XmlDocument acts as a handle to a
 * node: edits through a const handle change the shared tree, and a failed look-up gives an empty
 * handle, which can be tested with is_empty or called further. Saving works from the document
 * handle, not from an element.
 */
#include "foundation/xml_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/system/atomic_file.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Widens each byte on its own without decoding, so it suits plain ASCII paths only.
std::wstring wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

// The stream is a temporary and closes at the end of the statement, so the bytes are in the file
// before a caller loads it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing or empty file both give an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses the same file name on every call, so a second call with the same folder replaces the
// earlier text.
XmlDocument load_text(const TempDir& dir, const std::string& xml) {
    const std::string path = dir.file("doc.xml");
    write_file(path, xml);
    return XmlDocument::load(wide(path));
}

TEST(XmlDocument, FindsChildrenByExactNamePastCommentsAndText) {
    TempDir dir;
    const XmlDocument doc =
        load_text(dir,
                  "<?xml version=\"1.0\"?>\n<Settings>\n  <!-- a note -->\n  <Record Bitrate=\"128\"/>\n"
                  "  <settings/>\n  <![CDATA[raw]]>\n</Settings>\n");
    ASSERT_FALSE(doc.is_empty());
    // The declaration is child 0 under the name "xml", the root follows.
    ASSERT_EQ(doc.child_count(), 2);
    EXPECT_EQ(doc.child_at(0).name(), L"xml");
    const XmlDocument root = doc.find_child(L"Settings");
    ASSERT_FALSE(root.is_empty());
    // White-space-only text is dropped; comment, two elements and the CDATA section stay.
    EXPECT_EQ(root.child_count(), 4);
    EXPECT_EQ(root.child_at(0).name(), L"#comment");
    EXPECT_EQ(root.child_at(3).name(), L"#cdata-section");
    // The last valid index is 3. One past the end and a negative index both give an empty handle.
    EXPECT_TRUE(root.child_at(4).is_empty());
    EXPECT_TRUE(root.child_at(-1).is_empty());
    // Record and settings are both present, and only the exact spelling finds them: SETTINGS
    // differs from the child settings by case alone and must miss.
    EXPECT_EQ(root.find_child(L"Record").name(), L"Record");
    EXPECT_EQ(root.find_child(L"settings").name(), L"settings");
    EXPECT_TRUE(root.find_child(L"SETTINGS").is_empty());
    // Text and comment nodes carry fixed names that no element name can match.
    EXPECT_TRUE(root.find_child(L"text").is_empty());
}

TEST(XmlDocument, TypedAttributes) {
    TempDir dir;
    const XmlDocument root =
        load_text(dir, "<R a=\"42abc\" b=\"abc\" c=\"TRUE\" d=\"yes\" e=\" -7\" f=\"\"/>").find_child(L"R");
    struct Case {
        const wchar_t* name;
        bool found;
        int value;
    };
    // Leading blanks are skipped and reading stops at the first non-digit, so "42abc" gives 42.
    // The two failures differ: an attribute without a number sets the value to 0, while a missing
    // one leaves the caller's 99 alone.
    const Case ints[] = {{L"a", true, 42}, {L"b", false, 0}, {L"e", true, -7}, {L"missing", false, 99}};
    for (const auto& c : ints) {
        int value = 99;
        EXPECT_EQ(root.get_attribute_int(c.name, value), c.found) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    bool flag = false;
    EXPECT_TRUE(root.get_attribute_bool(L"c", flag));
    EXPECT_TRUE(flag);
    // Reset because the successful read above left it true. "TRUE" is accepted in capitals, but
    // "yes" is not a boolean here.
    flag = false;
    EXPECT_FALSE(root.get_attribute_bool(L"d", flag));
    EXPECT_FALSE(flag);
    std::wstring text = L"kept";
    EXPECT_FALSE(root.get_attribute_wstring(L"missing", text));
    EXPECT_EQ(text, L"kept");
    // An attribute that is present but empty counts as found and overwrites the old text, unlike
    // the missing one above.
    EXPECT_TRUE(root.get_attribute_wstring(L"f", text));
    EXPECT_EQ(text, L"");
}

TEST(XmlDocument, BuildSaveAndLoadRoundTrip) {
    TempDir dir;
    const std::string path = dir.file("Tamberlivoxen.xml");
    XmlDocument doc = XmlDocument::create();
    const XmlDocument root = doc.append_child(L"Settings");
    const XmlDocument record = root.append_child(L"Record");
    record.set_attribute_int(L"Bitrate", 128);
    record.set_attribute_bool(L"Voice", true);
    // The value mixes a non-ASCII letter with characters that XML must escape inside an attribute,
    // so it returns unchanged only if writing and reading agree on both.
    record.set_attribute_wstring(L"Folder", L"/home/u/Caf\u00E9 & \"Bar\" <1>");
    const XmlDocument task = root.append_child(L"Schedule").append_child(L"Task");
    EXPECT_TRUE(task.set_text(L"2007 03 05 14 07 09"));
    EXPECT_FALSE(record.save(wide(path)));  // an element is not a document
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(doc.save(wide(path)));

    const XmlDocument again = XmlDocument::load(wide(path));
    ASSERT_FALSE(again.is_empty());
    const XmlDocument r = again.find_child(L"Settings").find_child(L"Record");
    int bitrate = 0;
    bool voice = false;
    std::wstring folder;
    EXPECT_TRUE(r.get_attribute_int(L"Bitrate", bitrate));
    EXPECT_TRUE(r.get_attribute_bool(L"Voice", voice));
    EXPECT_TRUE(r.get_attribute_wstring(L"Folder", folder));
    EXPECT_EQ(bitrate, 128);
    EXPECT_TRUE(voice);
    EXPECT_EQ(folder, L"/home/u/Caf\u00E9 & \"Bar\" <1>");
    std::wstring text;
    // The text sits two levels down, in Task. Asking Settings for it shows that get_text gathers
    // from all descendants.
    EXPECT_TRUE(again.find_child(L"Settings").get_text(text));
    EXPECT_EQ(text, L"2007 03 05 14 07 09");

    TLX_REQUIRE_TOOL("xmllint");
    // A separate parser reads the saved file too, so the result does not rest on XmlDocument
    // understanding its own output. Exit code 0 means well-formed.
    const auto lint = testing_support::run_tool({"xmllint", "--noout", path});
    EXPECT_EQ(lint.exit_code, 0);
}

TEST(XmlDocument, TextOfNodesAndEdits) {
    TempDir dir;
    const XmlDocument doc = load_text(dir, "<a>x<b>y<!--not text--></b><![CDATA[z]]></a>");
    const XmlDocument a = doc.find_child(L"a");
    std::wstring text;
    EXPECT_TRUE(a.get_text(text));
    // Text is joined in document order: x, then y from inside b, then z from the CDATA section.
    // The comment adds nothing.
    EXPECT_EQ(text, L"xyz");
    EXPECT_TRUE(a.set_text(L"new"));
    // set_text replaces all three former children, the element b included, with a single text
    // node.
    EXPECT_EQ(a.child_count(), 1);
    EXPECT_TRUE(a.get_text(text));
    EXPECT_EQ(text, L"new");
    EXPECT_FALSE(doc.set_text(L"the document has no owner"));
    // Names XML does not allow are refused instead of writing a file nobody can read back.
    EXPECT_TRUE(a.append_child(L"two words").is_empty());
    // set_attribute is given a name that starts with a digit; the read below proves that nothing
    // was stored.
    a.set_attribute(L"1st", L"v");
    EXPECT_FALSE(a.get_attribute(L"1st", text));
    // A default-made handle refers to no node. Each call on it must give a neutral answer: zero,
    // an empty name, false or another empty handle.
    const XmlDocument empty;
    EXPECT_EQ(empty.child_count(), 0);
    EXPECT_EQ(empty.name(), L"");
    EXPECT_FALSE(empty.get_text(text));
    EXPECT_TRUE(empty.append_child(L"x").is_empty());
}

// Look-ups by index walk on from the last one: in any order, under two parents in turn, and after the
// children change, each index still finds its own child and the count follows every change.
TEST(XmlDocument, ChildrenByIndexInAnyOrderAndAfterChanges) {
    const XmlDocument doc = XmlDocument::create();
    const XmlDocument a = doc.append_child(L"a");
    const XmlDocument b = doc.append_child(L"b");
    for (int i = 0; i < 5; ++i) {
        a.append_child(L"a" + std::to_wstring(i));
        b.append_child(L"b" + std::to_wstring(i));
    }
    EXPECT_EQ(a.child_count(), 5);
    EXPECT_EQ(b.child_count(), 5);
    // The order covers steps forward, jumps, a repeat and moves back. Under b the index runs the
    // opposite way, so a position remembered for one parent would give a wrong name under the
    // other.
    for (int i : {0, 1, 4, 2, 2, 3, 0, 4}) {
        EXPECT_EQ(a.child_at(i).name(), L"a" + std::to_wstring(i));
        EXPECT_EQ(b.child_at(4 - i).name(), L"b" + std::to_wstring(4 - i));
    }
    EXPECT_TRUE(a.child_at(5).is_empty());
    // Follows a look-up past the end, which must not spoil the next valid one.
    EXPECT_EQ(a.child_at(3).name(), L"a3");
    // The count and several positions have already been asked for, so an answer remembered from
    // before the append would show here as 5 instead of 6.
    a.append_child(L"a5");
    EXPECT_EQ(a.child_count(), 6);
    EXPECT_EQ(a.child_at(5).name(), L"a5");
    EXPECT_TRUE(a.set_text(L"only text"));
    EXPECT_EQ(a.child_count(), 1);
    EXPECT_EQ(a.child_at(0).name(), L"#text");
    EXPECT_TRUE(a.child_at(3).is_empty());
    // A handle copied from another keeps finding the same children.
    const XmlDocument b_again = doc.child_at(1);
    EXPECT_EQ(b_again.child_at(2).name(), L"b2");
    EXPECT_EQ(b_again.child_count(), 5);
}

TEST(XmlDocument, ReadsUtf16WithByteOrderMark) {
    TempDir dir;
    // The lengths are passed explicitly because the text contains zero bytes, at which a plain C
    // string would end. After the two-byte mark come ten characters of two bytes each, low byte
    // first, hence 20.
    const std::string utf16 =
        std::string("\xFF\xFE", 2) + std::string("<\0R\0 \0n\0=\0\"\0\xE9\0\"\0/\0>\0", 20);
    const XmlDocument doc = load_text(dir, utf16);
    std::wstring value;
    ASSERT_TRUE(doc.find_child(L"R").get_attribute(L"n", value));
    EXPECT_EQ(value, L"\u00E9");
}

TEST(XmlDocument, BrokenOrHostileFilesDoNotLoad) {
    TempDir dir;
    // The first five are not well-formed documents: empty, unclosed, mismatched, plain text, and a
    // declaration without a root element.
    const std::string cases[] = {
        "",
        "<Settings>",
        "<a></b>",
        "not xml at all",
        "<?xml version=\"1.0\"?>",
        // An entity bomb: refused as a whole, nothing expanded.
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n<lolz>&lol2;</lolz>",
        // An external entity: refused, the file named is never read.
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"http://example.invalid/r.dtd\"><r/>",
    };
    for (const auto& xml : cases) {
        EXPECT_TRUE(load_text(dir, xml).is_empty()) << xml;
    }
    EXPECT_TRUE(XmlDocument::load(wide(dir.file("missing.xml"))).is_empty());
    EXPECT_TRUE(XmlDocument::load(wide(dir.path().string())).is_empty());  // a folder
}

TEST(XmlDocument, ACrashMidSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string path = dir.file("s.xml");
    XmlDocument first = XmlDocument::create();
    first.append_child(L"Settings").set_attribute(L"v", L"1");
    ASSERT_TRUE(first.save(wide(path)));
    const std::string before = read_file(path);

    XmlDocument second = XmlDocument::create();
    // The value differs from the first save, so a replaced file could not pass the byte comparison
    // below.
    second.append_child(L"Settings").set_attribute(L"v", L"2");
    device::set_replace_stops_before_rename(true);
    // EXPECT rather than ASSERT matters here: an ASSERT that failed would leave the test before
    // the switch is turned off, and later saves in the same process would fail as well.
    EXPECT_FALSE(second.save(wide(path)));
    device::set_replace_stops_before_rename(false);
    EXPECT_EQ(read_file(path), before);
    // No temporary file is left behind beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
    // A folder that does not exist fails cleanly.
    EXPECT_FALSE(second.save(wide(dir.file("no/such/folder.xml"))));
}

}  // namespace
