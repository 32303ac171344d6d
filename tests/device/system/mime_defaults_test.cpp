// The desktop's default applications in temporary XDG folders: the lookup order of the XDG MIME applications
// standard (the desktops' own lists first in each folder), writes where the desktop reads the type
// first among the user's files, and a list kept as a symbolic link written through to its target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/system/mime_defaults.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace device {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class MimeDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_env.set("XDG_CONFIG_HOME", (root() / "config").string());
        m_env.set("XDG_CONFIG_DIRS", (root() / "etc1").string() + ":" + (root() / "etc2").string());
        m_env.set("XDG_DATA_HOME", (root() / "data").string());
        m_env.set("XDG_DATA_DIRS", (root() / "share1").string() + ":" + (root() / "share2").string());
        m_env.set("XDG_CURRENT_DESKTOP", "Foo:BAR");
    }
    fs::path root() const { return m_dir.path(); }

    testing_support::TempDir m_dir;
    testing_support::ScopedEnv m_env;
};

TEST_F(MimeDefaultsTest, TheLookupFollowsTheSpecificationsOrder) {
    // Most important first; every file names its own handler, and each is taken away in turn.
    const std::vector<std::string> order{
        "config/foo-mimeapps.list",
        "config/bar-mimeapps.list",
        "config/mimeapps.list",
        "etc1/foo-mimeapps.list",
        "etc1/mimeapps.list",
        "etc2/bar-mimeapps.list",
        "etc2/mimeapps.list",
        "data/applications/foo-mimeapps.list",
        "data/applications/mimeapps.list",
        "share1/applications/bar-mimeapps.list",
        "share1/applications/mimeapps.list",
        "share2/applications/mimeapps.list",
    };
    for (size_t i = 0; i < order.size(); ++i) {
        write_text(root() / order[i],
                   "[Added Associations]\naudio/x-wav=added.desktop;\n[Default Applications]\n"
                   "audio/x-wav=handler" +
                       std::to_string(i) + ".desktop;other.desktop;\n");
    }
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(mime_default_application(L"audio/x-wav"), L"handler" + std::to_wstring(i) + L".desktop");
        fs::remove(root() / order[i]);
    }
    EXPECT_EQ(mime_default_application(L"audio/x-wav"), L"");
}

TEST_F(MimeDefaultsTest, ATypeIsWrittenWhereTheDesktopReadsItFirstAmongTheUsersFiles) {
    const std::string desktops_own =
        "[Default Applications]\naudio/x-wav=thief.desktop;\ntext/plain=ed.desktop;\n";
    write_text(root() / "config/bar-mimeapps.list", desktops_own);
    write_text(root() / "etc1/foo-mimeapps.list", "[Default Applications]\naudio/mpeg=system.desktop;\n");
    ASSERT_TRUE(
        set_mime_default_applications({{L"audio/x-wav", L"ours.desktop"}, {L"audio/mpeg", L"ours.desktop"}}));
    // The WAV entry changed in the desktop's own file, where it was; the MP3 one (in no file of the
    // user's) went into mimeapps.list, so the system's file is never touched.
    EXPECT_EQ(read_text(root() / "config/bar-mimeapps.list"),
              "[Default Applications]\ntext/plain=ed.desktop;\naudio/x-wav=ours.desktop;\n");
    EXPECT_EQ(read_text(root() / "config/mimeapps.list"),
              "[Default Applications]\naudio/mpeg=ours.desktop;\n");
    EXPECT_EQ(read_text(root() / "etc1/foo-mimeapps.list"),
              "[Default Applications]\naudio/mpeg=system.desktop;\n");
    EXPECT_EQ(mime_default_application(L"audio/x-wav"), L"ours.desktop");
    EXPECT_EQ(mime_default_application(L"audio/mpeg"), L"ours.desktop");
    // Given back, each returns to where it was taken.
    ASSERT_TRUE(set_mime_default_applications({{L"audio/x-wav", L"thief.desktop"}, {L"audio/mpeg", L""}}));
    EXPECT_EQ(mime_default_application(L"audio/x-wav"), L"thief.desktop");
    EXPECT_EQ(mime_default_application(L"audio/mpeg"), L"system.desktop");
    EXPECT_EQ(read_text(root() / "config/mimeapps.list"), "[Default Applications]\n");
}

TEST_F(MimeDefaultsTest, AListThatIsALinkIsWrittenThroughToItsTargetInOneRename) {
    // A dotfile manager's layout: the list is a link (relative, through a second link) into its store.
    const fs::path target = root() / "dotfiles/desktop/mimeapps.list";
    write_text(target, "# kept in git\n[Default Applications]\ntext/plain=ed.desktop;\n");
    fs::create_directories(root() / "config");
    fs::create_directory_symlink("../dotfiles/desktop", root() / "dotfiles/current");
    fs::create_symlink("../dotfiles/current/mimeapps.list", root() / "config/mimeapps.list");
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    ASSERT_TRUE(set_mime_default_applications({{L"audio/x-wav", L"ours.desktop"}}));
    EXPECT_TRUE(fs::is_symlink(root() / "config/mimeapps.list")) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(root() / "config/mimeapps.list"), "../dotfiles/current/mimeapps.list");
    EXPECT_EQ(read_text(target),
              "# kept in git\n[Default Applications]\ntext/plain=ed.desktop;\naudio/x-wav=ours.desktop;\n");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the target's name in one rename";
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(target.parent_path())) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left beside the target";
    EXPECT_EQ(mime_default_application(L"audio/x-wav"), L"ours.desktop");
}

}  // namespace
}  // namespace device
