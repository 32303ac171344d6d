/*
 * Looks up the special folders twice, once with defaults drawn from the running executable and a
 * temporary HOME, once with environment variables that override them. Both tests change the
 * environment through a ScopedEnv before they ask for any path, so the order inside each is
 * variables first, queries after. Expected paths are put together as narrow strings from the same
 * inputs, and w() widens them to match what the device functions return.
 */
#include "device/system/special_folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace {

using device::SpecialFolder;

using testing_support::ScopedEnv;

std::wstring w(const std::string& s) {
    return device::decode_file_name(s);
}

TEST(SpecialFolders, FollowTheExecutableAndXdg) {
    testing_support::TempDir home;
    std::filesystem::create_directories(home.path() / "Documents");
    ScopedEnv env;
    // A value inherited from the shell that runs the tests could replace a default checked below,
    // so each is cleared first.
    for (const char* name :
         {"TAMBERLIVOXEN_HOME", "TAMBERLIVOXEN_DOCUMENTS", "TAMBERLIVOXEN_SYSTEM", "TAMBERLIVOXEN_STARTUP",
          "TAMBERLIVOXEN_PROGRAMS", "TAMBERLIVOXEN_START_MENU", "TAMBERLIVOXEN_PROGRAM_FILES",
          "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR"}) {
        env.unset(name);
    }
    env.set("HOME", home.path().string());
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string app = std::filesystem::path(exe).parent_path().string();
    const std::string h = home.path().string();
    EXPECT_EQ(device::program_file_path(), w(exe));
    EXPECT_EQ(device::application_folder(), w(app));
    // If the test binary were /b/bin/t, app would be /b/bin, System /b/bin/system and ProgramFiles
    // /b.
    const struct {
        SpecialFolder folder;
        std::string expected;
    } cases[] = {
        {SpecialFolder::Documents, h + "/Documents"},
        {SpecialFolder::System, app + "/system"},
        {SpecialFolder::Startup, h + "/.config/autostart"},
        {SpecialFolder::Programs, h + "/.local/share/applications"},
        {SpecialFolder::StartMenu, h + "/.local/share/applications"},
        {SpecialFolder::ProgramFiles, std::filesystem::path(app).parent_path().string()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device::special_folder_path(c.folder), w(c.expected)) << c.expected;
    }
    // The documents folder named by the user's XDG settings wins; without any, HOME itself.
    std::filesystem::create_directories(home.path() / ".config");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next query reads it. $HOME is written literally and has to be expanded by the
    // reader.
    std::ofstream(home.file(".config/user-dirs.dirs")) << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    EXPECT_EQ(device::special_folder_path(SpecialFolder::Documents), w(h + "/Dokumente"));
    std::filesystem::remove(home.file(".config/user-dirs.dirs"));
    std::filesystem::remove(home.path() / "Documents");
    EXPECT_EQ(device::special_folder_path(SpecialFolder::Documents), w(h));
}

TEST(SpecialFolders, EachHasAnOverride) {
    ScopedEnv env;
    env.set("TAMBERLIVOXEN_HOME", "/opt/tlx/");
    env.set("TAMBERLIVOXEN_DOCUMENTS", "/data/docs");
    env.set("TAMBERLIVOXEN_STARTUP", "/x/start");
    // With no override of their own these two follow the home override: /opt/tlx gives
    // /opt/tlx/system and its parent /opt. The trailing slash given above is dropped.
    env.unset("TAMBERLIVOXEN_SYSTEM");
    env.unset("TAMBERLIVOXEN_PROGRAM_FILES");
    const std::string exe_name = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(device::application_folder(), L"/opt/tlx");
    EXPECT_EQ(device::program_file_path(), w("/opt/tlx/" + exe_name));
    EXPECT_EQ(device::special_folder_path(SpecialFolder::Documents), L"/data/docs");
    EXPECT_EQ(device::special_folder_path(SpecialFolder::Startup), L"/x/start");
    EXPECT_EQ(device::special_folder_path(SpecialFolder::System), L"/opt/tlx/system");
    EXPECT_EQ(device::special_folder_path(SpecialFolder::ProgramFiles), L"/opt");
}

}  // namespace
