// Desktop entries in temporary XDG folders: which program an Exec line starts, and where an entry is
// found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "device/base/text_encoding.h"
#include "device/system/desktop_entries.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace device {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because an output stream creates no folders. The stream is a
// temporary, so it is flushed and closed before the function returns and the code under test reads
// a complete file.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class DesktopEntriesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data home is the user's own folder and ranks before the colon-separated list, whose
        // first folder ranks before its second.
        m_env.set("XDG_DATA_HOME", (root() / "data").string());
        m_env.set("XDG_DATA_DIRS", (root() / "share1").string() + ":" + (root() / "share2").string());
    }
    fs::path root() const { return m_dir.path(); }

    testing_support::TempDir m_dir;
    testing_support::ScopedEnv m_env;
};

TEST_F(DesktopEntriesTest, AnExecLineNamesItsProgramThroughQuotesEscapesAndThePath) {
    const fs::path bin = root() / "bin";
    fs::create_directories(bin / "a b");
    // The second name holds a space and a percent sign, so an Exec line can reach it just through
    // quotes and an escaped percent.
    for (const fs::path& program : {bin / "plain", bin / "a b/pro%g"}) {
        write_text(program, "#!/bin/sh\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    m_env.set("PATH", bin.string() + ":/usr/bin:/bin");
    // In an Exec line `%%` stands for one percent sign, so this names `a b/pro%g`. The `%f` after
    // the closing quote is a field code for a file and no part of the program.
    const std::string quoted = "\"" + (bin / "a b/pro%%g").string() + "\" %f";
    struct Case {
        std::string exec;
        std::string program;  // empty: none
    };
    // The bare name `plain` is looked up in PATH and the full path stands for itself. The last
    // case is an existing folder, which is no program, so it gives an empty name like the missing
    // one.
    for (const Case& c : {Case{"plain %f", (bin / "plain").string()},
                          Case{(bin / "plain").string(), (bin / "plain").string()},
                          Case{quoted, (bin / "a b/pro%g").string()}, Case{"missing %f", ""}, Case{"", ""},
                          Case{"\"" + (bin / "a b").string() + "\"", ""}}) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(exec_program(c.exec), decode_file_name(c.program));
    }
}

TEST_F(DesktopEntriesTest, AnEntryIsFoundWhereTheDesktopLooksFirst) {
    EXPECT_EQ(find_desktop_entry(L"x.desktop"), L"");
    // The folders are filled from the least to the most important, so each round adds an entry
    // that must hide those already there. The Name value shows which file was really read.
    for (const char* folder : {"share2", "share1", "data"}) {
        write_text(root() / folder / "applications/x.desktop",
                   std::string("[Desktop Entry]\nName=") + folder + "\n");
        EXPECT_EQ(find_desktop_entry(L"x.desktop"),
                  decode_file_name((root() / folder / "applications/x.desktop").string()));
        EXPECT_EQ(desktop_entry_value(find_desktop_entry(L"x.desktop"), "Name"), std::string(folder));
    }
    // A key the entry lacks gives no value at all, which callers can tell from a key with empty
    // text.
    EXPECT_EQ(desktop_entry_value(find_desktop_entry(L"x.desktop"), "Exec"), std::nullopt);
}

}  // namespace
}  // namespace device
