#include "device/system/registry_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

namespace {

using device::RegistryRoot;
using device::RegistryValue;

// Points the store at a fresh file for one test.
class RegistryStore : public ::testing::Test {
  protected:
    void SetUp() override {
        m_path = m_dir.file("config/registry.reg");
        setenv("TAMBERLIVOXEN_REGISTRY", m_path.c_str(), 1);
    }
    void TearDown() override { unsetenv("TAMBERLIVOXEN_REGISTRY"); }

    const std::string& store() const { return m_path; }
    std::string store_text() const {
        std::ifstream in(m_path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int shell(const std::string& script) {
        return testing_support::run_tool({"sh", "-c", script}).exit_code;
    }

  private:
    testing_support::TempDir m_dir;
    std::string m_path;
};

TEST_F(RegistryStore, ValuesSurviveInTheExportLayout) {
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log",
                                           RegistryValue::dword(1)));
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Skin",
                                           RegistryValue::string(L"a \"quoted\" \\ path\nnext")));
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::LocalMachine, L"SOFTWARE", L"",
                                           RegistryValue::string(L"caf\u00E9")));
    const std::string text = store_text();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\WEXA]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Log\"=dword:00000001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Skin\"=\"a \\\"quoted\\\" \\\\ path\\nnext\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"caf\xC3\xA9\"\n"), std::string::npos) << text;

    // Another path and back: the values come from the file, not from memory.
    setenv("TAMBERLIVOXEN_REGISTRY", (store() + ".other").c_str(), 1);
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log"));
    setenv("TAMBERLIVOXEN_REGISTRY", store().c_str(), 1);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"software\\wexa", L"LOG"),
              RegistryValue::dword(1));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Skin"),
              RegistryValue::string(L"a \"quoted\" \\ path\nnext"));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::LocalMachine, L"Software", L""),
              RegistryValue::string(L"caf\u00E9"));
}

TEST_F(RegistryStore, KeysAreCreatedWithTheirParentsAndListedInNameOrder) {
    EXPECT_FALSE(device::registry_open_key(RegistryRoot::LocalMachine, L"A\\Keys", false));
    for (const wchar_t* key : {L"A\\Keys\\40C2", L"A\\Keys\\40c1", L"A\\Keys\\b", L"A\\Keys\\40C1\\deeper"}) {
        EXPECT_TRUE(device::registry_open_key(RegistryRoot::LocalMachine, key, true));
    }
    EXPECT_TRUE(device::registry_open_key(RegistryRoot::LocalMachine, L"a\\keys", false));
    const auto names = device::registry_sub_keys(RegistryRoot::LocalMachine, L"A\\Keys");
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (std::vector<std::wstring>{L"40c1", L"40C2", L"b"}));
    EXPECT_FALSE(device::registry_sub_keys(RegistryRoot::LocalMachine, L"A\\Missing"));
    EXPECT_FALSE(device::registry_open_key(RegistryRoot::LocalMachine, L"A\\Missing", false));
    EXPECT_TRUE(device::registry_open_key(RegistryRoot::Users, L"", false));
}

TEST_F(RegistryStore, AKeyNameEndingInBlanksKeepsItsValues) {
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\Keys ", L"A",
                                           RegistryValue::dword(1)));
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\Keys \\Sub", L"B",
                                           RegistryValue::dword(2)));
    // Each write reads the file again: the value must still be under "Keys ", and no key "Keys" appears.
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\Keys ", L"A"),
              RegistryValue::dword(1));
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\Keys", L"A"));
    EXPECT_EQ(device::registry_sub_keys(RegistryRoot::CurrentUser, L"Software"),
              (std::vector<std::wstring>{L"Keys "}));
}

TEST_F(RegistryStore, AHandEditCountsAtTheNextRead) {
    ASSERT_TRUE(device::registry_open_key(RegistryRoot::CurrentUser, L"Software\\WEXA", true));
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log"));
    // Appended in place (same inode), then replaced by sed (new inode): both are seen.
    ASSERT_EQ(shell("printf '\"Log\"=dword:1\\n' >> '" + store() + "'"), 0);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log"),
              RegistryValue::dword(1));
    ASSERT_EQ(shell("sed -i 's/dword:1/dword:0/' '" + store() + "'"), 0);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log"),
              RegistryValue::dword(0));
    // Lines we cannot read are skipped, the rest still counts.
    ASSERT_EQ(
        shell(
            "printf '[HKEY_CURRENT_USER\\\\X]\\ngarbage\\n\"N\"=hex:00\\n; comment\\n\"S\"=\"ok\"\\n' >> '" +
            store() + "'"),
        0);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"X", L"S"),
              RegistryValue::string(L"ok"));
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"X", L"N"));
}

TEST_F(RegistryStore, AHandWrittenStoreIsReadWithoutRegardToCase) {
    std::filesystem::create_directories(std::filesystem::path(store()).parent_path());
    std::ofstream(store()) << "; written by hand\n"
                           << "[hkey_current_user\\software\\wexa\\]\n"
                           << "  \"log\" = DWORD:1  \n"
                           << "[HKEY_NOWHERE\\X]\n\"Lost\"=dword:1\n";
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Log"),
              RegistryValue::dword(1));
    EXPECT_EQ(device::registry_sub_keys(RegistryRoot::CurrentUser, L"SOFTWARE"),
              (std::vector<std::wstring>{L"wexa"}));
    // The next write keeps what was read and drops what could not be.
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\WEXA", L"Flicker",
                                           RegistryValue::dword(0)));
    const std::string text = store_text();
    EXPECT_NE(text.find("\"log\"=dword:00000001"), std::string::npos) << text;
    EXPECT_EQ(text.find("NOWHERE"), std::string::npos) << text;
}

TEST_F(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kValues = 150;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        bool ok = true;
        for (int i = 0; i < kValues; ++i) {
            ok &= device::registry_set_value(RegistryRoot::CurrentUser, L"Child", L"v" + std::to_wstring(i),
                                             RegistryValue::dword(static_cast<uint32_t>(i)));
        }
        _exit(ok ? 0 : 1);
    }
    bool ok = true;
    for (int i = 0; i < kValues; ++i) {
        ok &= device::registry_set_value(RegistryRoot::CurrentUser, L"Parent", L"v" + std::to_wstring(i),
                                         RegistryValue::dword(static_cast<uint32_t>(i)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < kValues; ++i) {
        for (const wchar_t* key : {L"Child", L"Parent"}) {
            EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, key, L"v" + std::to_wstring(i)),
                      RegistryValue::dword(static_cast<uint32_t>(i)))
                << i;
        }
    }
}

TEST_F(RegistryStore, AWriterWaitsForTheLockHolder) {
    TLX_REQUIRE_TOOL("flock");
    ASSERT_TRUE(device::registry_open_key(RegistryRoot::CurrentUser, L"K", true));
    // flock(1) holds the lock for a while and then adds a key of its own; our change must wait for it
    // and keep what it added.
    const std::string helper = store() + ".helper.sh";
    std::ofstream(helper) << "sleep 0.3\nprintf '[HKEY_CURRENT_USER\\\\Shell]\\n\"V\"=dword:7\\n' >> '"
                          << store() << "'\n";
    ASSERT_EQ(shell("flock '" + store() + ".lock' sh '" + helper + "' >/dev/null 2>&1 &\nsleep 0.1"), 0);
    EXPECT_TRUE(
        device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"Ours", RegistryValue::dword(1)));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Shell", L"V"), RegistryValue::dword(7));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"Ours"), RegistryValue::dword(1));
}

TEST_F(RegistryStore, AStoreThatCannotBeWrittenReportsFailure) {
    setenv("TAMBERLIVOXEN_REGISTRY", "/proc/no-such-folder/registry.reg", 1);
    EXPECT_FALSE(device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"V", RegistryValue::dword(1)));
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"V"));
}

}  // namespace
