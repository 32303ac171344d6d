// Reading skin files from the disk: archives through the zip reader, plain files, and the header probe.
#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_file/skin_archive.h"
#include "skinner/skin/skin_file/skin_report.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_skin.h"

namespace skinner {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SkinFileReadingTest : public ::testing::Test {
  protected:
    std::wstring write(const std::string& name, const Bytes& bytes) {
        testing_support::write_test_file(m_dir.file(name), bytes);
        return device::decode_file_name(m_dir.file(name));
    }
    const Bytes m_data =
        testing_support::compile_test_skin("skin Disk\nresolution 240 320\nform F\n point Size 10 10\nend\n");
    testing_support::TempDir m_dir;
};

TEST_F(SkinFileReadingTest, ArchiveAndPlainFilesGiveTheSameData) {
    struct Case {
        const char* what;
        Bytes file;
    };
    // The skin entry must be found by its extension in either case and behind other entries:
    // DISK.SKIN alone, or Disk.skin after bg.gif.
    const Case cases[] = {
        {"plain", m_data},
        {"archive, capital extension", testing_support::pack_test_skin(m_data, "DISK.SKIN")},
        {"archive, picture first",
         testing_support::pack_test_skin({1, 2, 3}, "bg.gif", {{"Disk.skin", m_data}})},
    };
    for (const Case& c : cases) {
        // The path stays Disk.skin for each case, so the contents alone tell an archive from plain
        // data.
        const std::wstring path = write("Disk.skin", c.file);
        EXPECT_EQ(read_skin_data(path), m_data) << c.what;
        // The screen of 480 x 640 is exactly twice the skin's 240 x 320 and is accepted; in the
        // next check the other name alone makes the probe fail.
        EXPECT_TRUE(check_skin_file_version(path, L"Disk", {480, 640})) << c.what;
        EXPECT_FALSE(check_skin_file_version(path, L"Other", {480, 640})) << c.what;
    }
}

TEST_F(SkinFileReadingTest, MissingAndShortFiles) {
    EXPECT_TRUE(read_skin_data(device::decode_file_name(m_dir.file("none.skin"))).empty());
    EXPECT_FALSE(check_skin_file_version(device::decode_file_name(m_dir.file("none.skin")), L"", {0, 0}));
    // One byte less than the 540-byte header.
    const Bytes short_header(m_data.begin(), m_data.begin() + 539);
    EXPECT_FALSE(check_skin_file_version(write("Short.skin", short_header), L"", {0, 0}));
}

TEST_F(SkinFileReadingTest, HeaderOnlySkinIsValidWithNoForms) {
    const std::wstring path = write("Header.skin", Bytes(m_data.begin(), m_data.begin() + 540));
    // The header of m_data points at trees beyond byte 540: cut off, they make the skin damaged.
    std::wstring log;
    // Held by a pointer so that reset() can end the logging before the checks on the empty skin;
    // log is declared first and outlives the sink.
    auto sink = std::make_unique<ScopedSkinLogSink>([&](std::wstring_view text) { log += text; });
    EXPECT_FALSE(PropertiesImpl(path, {240, 320}).is_valid());
    EXPECT_NE(log.find(L"is damaged"), std::wstring::npos);

    Bytes header(m_data.begin(), m_data.begin() + 540);
    // Zeroes bytes 72 to 91. With no trees to point at, a file of the same 540 bytes is a valid
    // skin, and lookups in it find nothing instead of failing.
    std::fill(header.begin() + 72, header.begin() + 92, 0);  // no trees, no lists
    PropertiesImpl empty(write("Empty.skin", header), {240, 320});
    sink.reset();
    ASSERT_TRUE(empty.is_valid());
    EXPECT_FALSE(empty.find_form(L"F"));
    EXPECT_FALSE(empty.find_kind(L"K"));
}

}  // namespace
}  // namespace skinner
