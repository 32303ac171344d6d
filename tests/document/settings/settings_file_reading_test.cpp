// The settings file at start-up: one that cannot be read is kept aside under a name that says so, never
// over an earlier copy, the log says where, and the defaults are saved in its place; one that cannot be
// moved stays and is not saved over.
#include "document/settings/settings_file_reading.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/registry.h"
#include "tests/document/document_home.h"

namespace {

using testing_support::DocumentHome;
using testing_support::TestHome;

class SettingsFileReadingTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(os::registry_set_dword(kWexa, L"Log", 1)); }
    void TearDown() override { os::registry_set_dword(kWexa, L"Log", 0); }

    std::string log() const {
        return TestHome::read(
            m_home.file(std::filesystem::read_symlink("/proc/self/exe").filename().string() + ".txt"));
    }
    SettingsFileReading read(UserSettings& settings) const {
        return read_settings_file(settings, m_home.wfile("Tamberlivoxen.xml"));
    }
    std::string settings_file() const { return m_home.file("Tamberlivoxen.xml"); }

    static constexpr const wchar_t* kWexa = L"HKEY_CURRENT_USER\\Software\\WEXA";
    DocumentHome m_home;
};

TEST_F(SettingsFileReadingTest, AGoodOrMissingFileIsReadAndLeftAlone) {
    UserSettings settings;
    EXPECT_EQ(read(settings).outcome, SettingsFileReading::Outcome::Read);
    EXPECT_FALSE(std::filesystem::exists(settings_file())) << "a missing file is not made at reading";
    UserSettings changed;
    changed.prefix = L"Memo";
    ASSERT_TRUE(changed.save(m_home.wfile("Tamberlivoxen.xml")));
    const std::string before = TestHome::read(settings_file());
    UserSettings loaded;
    const SettingsFileReading reading = read(loaded);
    EXPECT_EQ(reading.outcome, SettingsFileReading::Outcome::Read);
    EXPECT_TRUE(reading.may_save());
    EXPECT_EQ(loaded.prefix, L"Memo");
    EXPECT_EQ(TestHome::read(settings_file()), before);
}

// Three starts, each over a file that does not read: three copies, each with its own bytes.
TEST_F(SettingsFileReadingTest, AnUnreadableFileIsKeptAsideAndTheDefaultsSavedInItsPlace) {
    const std::string contents[] = {"<Settings><Record Prefix=\"Memo\"", "garbage \x01\xFF", "<Other/>"};
    const std::string names[] = {"Tamberlivoxen.xml.unreadable", "Tamberlivoxen.xml.unreadable-2",
                                 "Tamberlivoxen.xml.unreadable-3"};
    for (int i = 0; i < 3; ++i) {
        TestHome::write(settings_file(), contents[i]);
        UserSettings settings;
        settings.schedule.push_back(ScheduleEntry());
        const SettingsFileReading reading = read(settings);
        EXPECT_EQ(reading.outcome, SettingsFileReading::Outcome::KeptAside);
        EXPECT_TRUE(reading.may_save());
        EXPECT_EQ(reading.unreadable_file, m_home.wfile(names[i]));
        EXPECT_EQ(settings, UserSettings());
        for (int j = 0; j <= i; ++j) {
            EXPECT_EQ(TestHome::read(m_home.file(names[j])), contents[j])
                << "an earlier copy is never replaced";
        }
        // The defaults stand in the file's place, and read back as they are.
        UserSettings saved;
        saved.prefix = L"not the default";
        ASSERT_TRUE(saved.load(m_home.wfile("Tamberlivoxen.xml")));
        EXPECT_EQ(saved, UserSettings());
        EXPECT_NE(log().find(device::encode_utf16le(L"[" + reading.unreadable_file + L"]")),
                  std::string::npos);
    }
}

// With every name for a copy taken (or a folder that refuses the move), the file stays as it is and
// nothing may be saved over it.
TEST_F(SettingsFileReadingTest, AFileThatCannotBeMovedAsideIsLeftInPlaceAndNotSavedOver) {
    TestHome::write(m_home.file("Tamberlivoxen.xml.unreadable"), "first");
    for (int n = 2; n <= 100; ++n) {
        TestHome::write(m_home.file("Tamberlivoxen.xml.unreadable-" + std::to_string(n)), "older");
    }
    TestHome::write(settings_file(), "not xml");
    UserSettings settings;
    const SettingsFileReading reading = read(settings);
    EXPECT_EQ(reading.outcome, SettingsFileReading::Outcome::LeftInPlace);
    EXPECT_FALSE(reading.may_save());
    EXPECT_EQ(reading.unreadable_file, m_home.wfile("Tamberlivoxen.xml"));
    EXPECT_EQ(TestHome::read(settings_file()), "not xml");
    EXPECT_EQ(TestHome::read(m_home.file("Tamberlivoxen.xml.unreadable")), "first");
    EXPECT_EQ(settings, UserSettings());
    EXPECT_NE(log().find(device::encode_utf16le(L"cannot be read nor moved aside")), std::string::npos);
}

}  // namespace
