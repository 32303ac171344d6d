// Replacing the skin and the language of a running program, and the refresh of the forms that use them.
#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_refresh.h"
#include "tests/skinner/skin/skin_test_helpers.h"
#include "tests/support/temp_dir.h"

namespace skinner {
namespace {

// A printf format, so a literal percent sign in it would have to be doubled. Version is the value
// by which the tests tell which skin is in use, and the picture "bg" is what a broken skin lacks.
const char* const kSource = R"(skin Tamberlivoxen_500
resolution 240 320
form Main
  point Size 240 268
  picture Background bg 0 0 240 268
  int Version %d
end
)";

std::string source(int version) {
    // snprintf cuts off what does not fit, so the filled-in source must stay below 512 characters.
    char text[512];
    std::snprintf(text, sizeof text, kSource, version);
    return text;
}

// A form that only counts its refreshes. It registers its own address on construction and must
// take it back on destruction, or the target list would keep a dangling pointer. Tests declare it
// after the Properties it points to, so it is destroyed first.
class CountingForm : public SkinRefreshTarget {
  public:
    explicit CountingForm(const Properties* properties) : m_properties(properties) {
        add_skin_refresh_target(this);
    }
    ~CountingForm() override { remove_skin_refresh_target(this); }
    // Tells a refresh which skin object the form belongs to; a null pointer matches none of the
    // Properties under test.
    const Properties* skin_properties() const override { return m_properties; }
    void refresh_skin() override { ++refreshes; }
    int refreshes = 0;

  private:
    const Properties* m_properties;
};

class SkinReloadTest : public ::testing::Test {
  protected:
    // Writes a skin file; with `with_picture` false its archive lacks the picture "bg".
    std::wstring write_skin(const std::string& name, int version, bool with_picture) {
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
        if (with_picture) {
            // These three bytes are no complete image, but they are enough for the picture to
            // count as present and the skin as valid.
            entries.push_back({"bg.gif", {0x47, 0x49, 0x46}});
        }
        // The same name serves for the file on disk and for the entry in the archive, so it must
        // end in ".skin" for the entry to be found as skin data. Using a name again replaces the
        // earlier file.
        const std::string path = m_dir.file(name);
        testing_support::write_test_file(
            path, testing_support::pack_test_skin(testing_support::compile_test_skin(source(version)), name,
                                                  entries));
        return device::decode_file_name(path);
    }

    testing_support::TempDir m_dir;
    // Collects the log and turns a fatal report into a thrown Report, which report_of can catch.
    testing::SkinReportCapture m_capture;
};

TEST_F(SkinReloadTest, SkinWithMissingPictureKeepsTheOldOne) {
    const std::wstring good = write_skin("Good.skin", 1, true);
    const std::wstring broken = write_skin("Broken.skin", 2, false);
    Properties properties(good, {240, 320});
    CountingForm form(&properties);
    ASSERT_EQ(properties.get_form_int(L"Main", L"Version", 0), 1);

    // Drops the lines logged while the good skin was loaded, so the searches below see only what
    // the failed reload wrote.
    m_capture.clear_log();
    EXPECT_FALSE(properties.reload_skin(broken, {240, 320}));
    EXPECT_NE(m_capture.log().find(L"PropertiesImpl::PropertiesImpl picture failed to load {bg}\n"),
              std::wstring::npos);
    EXPECT_NE(m_capture.log().find(L"Properties::reload_skin() kept [" + good + L"]"), std::wstring::npos);
    EXPECT_EQ(properties.get_form_int(L"Main", L"Version", 0), 1) << "the old skin is still in use";
    // A refused reload must not refresh the forms, since the skin they show has not changed.
    EXPECT_EQ(form.refreshes, 0);

    EXPECT_TRUE(properties.reload_skin(write_skin("Next.skin", 3, true), {240, 320}));
    EXPECT_EQ(properties.get_form_int(L"Main", L"Version", 0), 3);
    // The count is still one after two reloads, because only the successful one refreshed the
    // form.
    EXPECT_EQ(form.refreshes, 1);
}

TEST_F(SkinReloadTest, LoosePictureBesideThePlainFileLoads) {
    const std::string path = m_dir.file("Plain.skin");
    // Written without an archive around it, so the picture has to come from the folder of the skin
    // file.
    testing_support::write_test_file(path, testing_support::compile_test_skin(source(4)));
    EXPECT_FALSE(PropertiesImpl(device::decode_file_name(path), {240, 320}).is_valid());
    // The skin names the picture "bg" without an extension, and the loader finds it as bg.png. A
    // new PropertiesImpl is built afterwards because validity is settled when the object is
    // constructed.
    testing_support::write_test_file(m_dir.file("bg.png"), {0x89, 'P', 'N', 'G'});
    EXPECT_TRUE(PropertiesImpl(device::decode_file_name(path), {240, 320}).is_valid());
}

TEST_F(SkinReloadTest, FirstLoadOfAnInvalidSkinIsTakenAndReported) {
    // There is no earlier skin to keep here. The reload still returns false, but the broken skin
    // is put in place, unlike in the case where a good one was loaded.
    Properties properties;
    const std::wstring broken = write_skin("Broken.skin", 2, false);
    EXPECT_FALSE(properties.reload_skin(broken, {240, 320}));
    // Reading a value from the invalid skin raises the report. The path in its message shows that
    // the object holds the broken skin and is not simply empty.
    const testing::Report report =
        testing::report_of([&] { properties.get_form_int(L"Main", L"Version", 0); });
    EXPECT_EQ(report.place, "report_no_skin");
    EXPECT_EQ(report.message, L"Skin file {" + broken + L"} was invalid, but no check_version performed");
}

TEST_F(SkinReloadTest, ExpectedNameGuardsTheReload) {
    Properties properties(write_skin("Good.skin", 1, true), {240, 320});
    // The file loads well and is refused only because its skin name differs from the expected one.
    // That name comes from the "skin" line of the source, not from the file name, so the same file
    // is accepted two lines below.
    EXPECT_FALSE(properties.reload_skin(write_skin("Other.skin", 5, true), {240, 320}, L"SomeOtherSkin"));
    EXPECT_EQ(properties.get_form_int(L"Main", L"Version", 0), 1);
    EXPECT_TRUE(properties.reload_skin(write_skin("Other.skin", 5, true), {240, 320}, L"Tamberlivoxen_500"));
    EXPECT_EQ(properties.get_form_int(L"Main", L"Version", 0), 5);
}

TEST_F(SkinReloadTest, LanguageChanges) {
    Properties properties(write_skin("Good.skin", 1, true), {240, 320});
    CountingForm form(&properties);
    CountingForm other_form(nullptr);
    const std::string english = m_dir.file("en.lng");
    // One line of a language file: the key "k", a space, then the translation.
    testing_support::write_test_file(english, {'k', ' ', 'E', 'n', 'g', 'l', 'i', 's', 'h', '\n'});
    const std::wstring missing = device::decode_file_name(m_dir.file("missing.lng"));

    EXPECT_FALSE(properties.set_language(missing));
    EXPECT_EQ(form.refreshes, 0) << "a failed language change refreshes nothing";
    EXPECT_TRUE(properties.set_language(device::decode_file_name(english)));
    EXPECT_EQ(properties.translate(L"k"), L"English");
    // One refresh for the one successful change; the failed attempt before it added nothing.
    EXPECT_EQ(form.refreshes, 1);
    EXPECT_EQ(other_form.refreshes, 0) << "forms of other skin objects are left alone";

    // A language that does not load keeps the old one and is said so; the skin still reloads.
    EXPECT_FALSE(properties.reload_skin_and_language(write_skin("Next.skin", 2, true), missing, {240, 320}));
    EXPECT_EQ(properties.translate(L"k"), L"English");
    EXPECT_EQ(properties.get_form_int(L"Main", L"Version", 0), 2);
    EXPECT_NE(m_capture.log().find(L"kept the language"), std::wstring::npos);
}

TEST_F(SkinReloadTest, RefreshLogsCounters) {
    Properties properties(write_skin("Good.skin", 1, true), {240, 320});
    properties.get_form_int(L"Main", L"Version", 0);
    // The log must be empty before the refresh, because its first line is expected at position 0.
    m_capture.clear_log();
    properties.refresh_skin();
    const std::wstring& log = m_capture.log();
    EXPECT_EQ(log.find(L"Properties::refresh_skin() "), 0u);
    EXPECT_NE(log.find(L"\nelapsed="), std::wstring::npos);
    // Both counters are logged as 0 although a value was read before the refresh, and no form is
    // registered here that could look anything up during it.
    EXPECT_NE(log.find(L"\nCompareCounter=0\nPropertyCounter=0\n"), std::wstring::npos);
}

TEST_F(SkinReloadTest, ConstructionLogsNodeSizes) {
    m_capture.clear_log();
    // The file does not exist, yet the node sizes are logged. They come first in the log, so they
    // do not depend on a successful load.
    PropertiesImpl skin(L"/nowhere/x.skin", {240, 320});
    EXPECT_FALSE(skin.is_valid());
    EXPECT_EQ(m_capture.log().find(L"sizeof(IntegerNode)=8\nIntegerNode::Size=8\nsizeof(PointNode)=6\n"), 0u);
    EXPECT_NE(m_capture.log().find(L"PictureNode::Size=20\n"), std::wstring::npos);
}

}  // namespace
}  // namespace skinner
