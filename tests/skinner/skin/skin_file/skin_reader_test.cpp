// The compiled skin format as read: header checks, archive lookup, table and tree searches, node decoding.
#include <gtest/gtest.h>

#include <cstring>

#include "skinner/skin/skin_file/skin_archive.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "skinner/skin/skin_file/skin_search.h"
#include "skinner/skin/skin_file/skin_validator.h"
#include "tests/support/test_skin.h"
#include "tools/skin-compiler/zip_writer.h"

namespace skinner {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites bytes in place, low byte of each unit first, and neither grows the vector nor adds a
// terminator. The caller must leave 2 * units.size() bytes from `at`; a terminator is there only
// if the bytes after the text are already zero.
void put_units(Bytes& data, std::size_t at, const std::u16string& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        data[at + 2 * i] = static_cast<std::uint8_t>(units[i]);
        data[at + 2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
}

// A bare 540-byte header with the magic, a name and Devices, and no entries.
Bytes header_only(const std::u16string& name = u"Skin", const std::u16string& devices = u"") {
    // Zero fill supplies the terminators and leaves the roots and counts at zero. The name starts
    // at byte 8 and Devices at 476, each with room for 32 units. A 32-unit Devices text ends
    // exactly at 476 + 64 = 540, so it has no room for its terminator, while a longer one would
    // write past the vector.
    Bytes data(540, 0);
    const std::uint8_t magic[] = {0x21, 0x04, 0x3A, 0x04, 0x38, 0x04, 0x3D, 0x04};
    std::memcpy(data.data(), magic, sizeof magic);
    put_units(data, 8, name);
    put_units(data, 476, devices);
    return data;
}

TEST(SkinHeader, SizeMagicAndFieldsDecideValidity) {
    struct Case {
        const char* what;
        Bytes data;
        bool valid;
    };
    Bytes short_data = header_only();
    short_data.pop_back();
    Bytes bad_magic = header_only();
    // Only the last of the eight magic bytes changes, so a check that compared fewer bytes would
    // let this case through.
    bad_magic[7] = 0x05;
    Bytes after_zero = header_only(u"Ab");
    // "Ab" fills units 0 and 1 and ends at unit 2; the stray "x" goes into unit 5, at byte 18. A
    // reader that stopped at the first zero would miss it, but the header check wants the rest of
    // the field to be zero.
    put_units(after_zero, 8 + 2 * 5, u"x");
    Bytes devices_after_zero = header_only(u"Ab", u"P");
    // Unit 31 is the last one of the Devices field, at bytes 538 and 539, so the zero check has to
    // run to the very end of the header.
    put_units(devices_after_zero, 476 + 2 * 31, u"S");
    const Case cases[] = {
        {"539 bytes", short_data, false},
        {"exactly the header", header_only(), true},
        {"31-unit name", header_only(std::u16string(31, u'n')), true},
        {"32-unit name without terminator", header_only(std::u16string(32, u'n')), false},
        {"32-unit Devices without terminator", header_only(u"a", std::u16string(32, u'P')), false},
        {"unit after the name's terminator", after_zero, false},
        {"unit after the Devices terminator", devices_after_zero, false},
        {"wrong magic", bad_magic, false},
    };
    for (const Case& c : cases) {
        const auto header = validate_skin_header(c.data);
        EXPECT_EQ(header.has_value(), c.valid) << c.what;
        if (header) {
            // The accepted cases have zero roots and empty lists. The structure check must take
            // that as a skin without entries, not as links to offset 0.
            EXPECT_EQ(validate_skin_structure(c.data, *header), "") << c.what;
            EXPECT_EQ(header->form_root, 0u);
        }
    }
}

TEST(SkinHeader, FieldsAreRead) {
    const Bytes data = testing_support::compile_test_skin(
        "skin Tamberlivoxen_500\ndevices PS\nresolution 240 320\nresolution 320 240\n"
        "pictures a b\nform F\n font N \"14 1 0 0 Tahoma\"\nend\n");
    const auto header = validate_skin_header(data);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->name, u"Tamberlivoxen_500");
    EXPECT_EQ(header->devices, u"PS");
    EXPECT_EQ(header->resolutions[1].width, 320u);
    // Two resolutions were given, so the slot after them reads as zero.
    EXPECT_EQ(header->resolutions[2].width, 0u);
    // The picture and font texts lie outside the fixed header and are read by a separate call,
    // which can fail by itself. The font text comes from the font line inside the form, not from a
    // list line of its own.
    const auto lists = read_skin_lists(data, *header);
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->pictures, (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(lists->fonts, (std::vector<std::u16string>{u"14 1 0 0 Tahoma"}));
}

TEST(SkinArchive, TheFirstSkinEntryIsTheData) {
    const Bytes data = header_only(u"Zipped");
    const Bytes picture = {1, 2, 3};
    struct Case {
        const char* what;
        Bytes file;
        SkinDataSource source;
    };
    // The extension is matched without regard to case, and the skin entry need not come first. An
    // archive without a skin entry counts as plain data, the same as a file that is no archive.
    const Case cases[] = {
        {"capital extension", testing_support::pack_test_skin(data, "DEFAULT.SKIN"), SkinDataSource::Archive},
        {"picture first", testing_support::pack_test_skin(picture, "bg.gif", {{"Default.skin", data}}),
         SkinDataSource::Archive},
        {"no skin entry", testing_support::pack_test_skin(picture, "bg.gif"), SkinDataSource::Plain},
        {"plain data", data, SkinDataSource::Plain},
    };
    for (const Case& c : cases) {
        const LocatedSkinData found = locate_skin_data(c.file);
        EXPECT_EQ(found.source, c.source) << c.what;
        const Bytes extracted = extract_skin_data(c.file, L"x.skin");
        if (c.source == SkinDataSource::Archive) {
            EXPECT_EQ(extracted, data) << c.what;
        } else {
            // With a Plain source the whole file comes back unchanged, even when it is a zip
            // holding only a picture. Refusing such bytes is left to the header check.
            EXPECT_EQ(extracted, c.file) << c.what;
        }
    }
}

TEST(SkinArchive, NotStoredEntryEndsTheWalk) {
    Bytes file = testing_support::pack_test_skin({9, 9}, "a.gif", {{"b.skin", header_only()}});
    // In a zip local header the compression method is the 16-bit field at offset 8, and 8 means
    // deflate. The walk stops at this entry, so the stored b.skin behind it is not reached and the
    // file is treated as plain.
    file[8] = 8;  // the first entry claims to be deflated
    EXPECT_TRUE(walk_stored_entries(file).empty());
    EXPECT_EQ(locate_skin_data(file).source, SkinDataSource::Plain);
}

TEST(SkinArchive, ShortEntryIsLoggedAndGivesNoData) {
    Bytes file = testing_support::pack_test_skin(header_only(), "x.skin");
    // The entry declares 540 bytes of data but only 100 remain. It is still recognised as a skin
    // entry, so extraction gives an empty result and a log line rather than falling back to the
    // raw file.
    file.resize(30 + 6 + 100);  // local header, name, then only part of the data
    std::wstring log;
    {
        // The sink holds a reference to `log`, which is declared outside the block and so outlives
        // it. Leaving the block ends the capture before the text is compared.
        const ScopedSkinLogSink sink([&](std::wstring_view text) { log += text; });
        EXPECT_TRUE(extract_skin_data(file, L"/s/x.skin").empty());
    }
    EXPECT_EQ(log, L"Error: skin [/s/x.skin] failed to load from archive\n");
}

TEST(SkinArchive, VersionProbeReadsOnlyTheHeader) {
    Bytes data =
        testing_support::compile_test_skin("skin Probe\nresolution 240 320\nform F\n int X 1\nend\n");
    const Bytes archive = testing_support::pack_test_skin(data, "p.skin");
    // 480 x 640 is exactly twice the listed 240 x 320, so the probe passes. 320 x 480 is no whole
    // multiple of it and fails two lines below, while "Other" fails on the name alone.
    EXPECT_TRUE(check_skin_bytes_version(archive, L"Probe", {480, 640}));
    EXPECT_FALSE(check_skin_bytes_version(archive, L"Other", {480, 640}));
    EXPECT_FALSE(check_skin_bytes_version(archive, L"Probe", {320, 480}));
    // Damage after the header does not matter to the probe; a short header does.
    data.resize(540);
    // Cutting to 540 bytes removes the form that the header still points to, and the probe passes
    // all the same. The empty expected name matches any skin.
    EXPECT_TRUE(check_skin_bytes_version(data, L"", {240, 320}));
    data.resize(539);
    // An empty name and a (0, 0) screen ask for nothing in particular, so the missing header byte
    // is what makes this fail.
    EXPECT_FALSE(check_skin_bytes_version(data, L"", {0, 0}));
}

// A table of `names` (sorted) as 4-byte string nodes over a text pool, for direct search tests.
struct Table {
    Bytes data;
    // Byte offsets into `data` of the first node and of the end of the last one; equal values mean
    // an empty table.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// Lays out the zero-terminated texts first and notes where each starts, then appends one node per
// name with that offset in its first two bytes. For {"A"} the text takes bytes 0 to 3 and the node
// 4 to 7, giving begin 4 and end 8. Names are not sorted here, so the caller must pass them in
// code-unit order for the search to work, and the pool must stay within 16-bit offsets.
Table string_table(const std::vector<std::u16string>& names) {
    Table t;
    std::vector<std::uint16_t> offsets;
    for (const auto& name : names) {
        offsets.push_back(static_cast<std::uint16_t>(t.data.size()));
        for (char16_t unit : name) {
            t.data.push_back(static_cast<std::uint8_t>(unit));
            t.data.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        t.data.push_back(0);
        t.data.push_back(0);
    }
    t.begin = static_cast<std::uint32_t>(t.data.size());
    for (std::uint16_t offset : offsets) {
        t.data.insert(t.data.end(),
                      {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0});
    }
    t.end = static_cast<std::uint32_t>(t.data.size());
    return t;
}

TEST(SkinSearch, TableSearchCountsComparisons) {
    const Table one = string_table({u"Size"});
    int counter = 0;
    // A hit is returned as the byte offset of the node, not as its index, so the second node of a
    // table is begin + 4.
    EXPECT_EQ(find_node4(one.data, one.begin, one.end, u"Size", counter), one.begin);
    EXPECT_EQ(counter, 1);

    counter = 0;
    EXPECT_FALSE(find_node4(one.data, one.begin, one.begin, u"Size", counter));
    EXPECT_EQ(counter, 0) << "an empty table makes no comparison";

    // A proper prefix sorts first; both names are found.
    const Table prefix = string_table({u"Position", u"Size", u"SizeNoButtons", u"Z"});
    counter = 0;
    EXPECT_EQ(find_node4(prefix.data, prefix.begin, prefix.end, u"Size", counter), prefix.begin + 4);
    EXPECT_EQ(find_node4(prefix.data, prefix.begin, prefix.end, u"SizeNoButtons", counter), prefix.begin + 8);
    EXPECT_FALSE(find_node4(prefix.data, prefix.begin, prefix.end, u"Siz", counter));
    EXPECT_FALSE(find_node4(prefix.data, prefix.begin, prefix.end, u"size", counter)) << "case-sensitive";
    // The counter adds up over the four lookups above, hits and misses alike. Halving a range of
    // four nodes takes at most three comparisons, which gives the limit of 12.
    EXPECT_LE(counter, 4 * 3);
}

TEST(SkinSearch, OrdinalOrderUsesUnsignedCodeUnits) {
    // U+FF21 sorts after every ASCII letter and U+00E9 after "z" under code-unit order.
    const Table t = string_table({u"B", u"z", u"\u00e9", u"\uff21"});
    int counter = 0;
    // Finding each name shows that the search agrees with the order of the table. If units were
    // compared as signed 16-bit values, U+FF21 would be negative and sort before "B", and its
    // lookup would turn the wrong way.
    for (const std::u16string name : {u"B", u"z", u"\u00e9", u"\uff21"}) {
        EXPECT_TRUE(find_node4(t.data, t.begin, t.end, name, counter));
    }
}

TEST(SkinSearch, RangesOutsideTheDataFindNothing) {
    const Table t = string_table({u"A"});
    int counter = 0;
    // The range reaches one node past the data, though "A" itself lies inside it. The search
    // refuses the range as a whole instead of finding what it can; the next line does the same for
    // a begin that lies after the end.
    EXPECT_FALSE(find_node4(t.data, t.begin, t.end + 4, u"A", counter));
    EXPECT_FALSE(find_node4(t.data, t.end, t.begin, u"A", counter));
}

TEST(SkinSearch, CyclicTreeEndsTheSearch) {
    // Three forms give a balanced tree with B in the middle, hence the single comparison expected
    // when B is looked up from the root.
    Bytes data = testing_support::compile_test_skin("skin C\nform A\nend\nform B\nend\nform C\nend\n");
    auto header = validate_skin_header(data);
    ASSERT_TRUE(header);
    int counter = 0;
    const auto root = find_entry(data, header->form_root, u"B", counter);
    ASSERT_TRUE(root);
    EXPECT_EQ(counter, 1);
    // Point the root's right link back at the root: a search for a name after it would loop for ever.
    for (int i = 0; i < 4; ++i) {
        // An entry starts with its left link at offset 0 and its right link at offset 4, both
        // little-endian offsets into the data.
        data[*root + 4 + i] = static_cast<std::uint8_t>(*root >> (8 * i));
    }
    counter = 0;
    EXPECT_FALSE(find_entry(data, *root, u"Z", counter));
    // An entry takes at least 60 bytes, 12 for links and name plus six 8-byte table ranges. A path
    // without a cycle can therefore visit no more than data.size() / 60 entries, and a search that
    // goes beyond that has to give up.
    EXPECT_LE(static_cast<std::size_t>(counter), data.size() / 60 + 1);
    EXPECT_NE(validate_skin_structure(data, *header), "");
}

}  // namespace
}  // namespace skinner
