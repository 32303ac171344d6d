#include "device/system/registry_store.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "device/base/text_encoding.h"
#include "device/system/system_error.h"
#include "tests/support/other_user.h"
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
    const std::filesystem::path& folder() const { return m_dir.path(); }
    // Makes the store read everything from the file again, as another process would.
    void forget_what_was_read() const {
        setenv("TAMBERLIVOXEN_REGISTRY", (m_path + ".elsewhere").c_str(), 1);
        device::registry_get_value(RegistryRoot::CurrentUser, L"", L"");
        setenv("TAMBERLIVOXEN_REGISTRY", m_path.c_str(), 1);
    }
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

// The count of saves the lock file keeps (see the store's header).
uint64_t saved_changes(const std::string& store) {
    std::ifstream in(store + ".lock", std::ios::binary);
    uint64_t count = 0;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    return count;
}

TEST_F(RegistryStore, SeveralValuesGoInOneSaveOrNotAtAll) {
    ASSERT_TRUE(device::registry_set_values(RegistryRoot::LocalMachine,
                                            {{L"A\\One", L"Name", RegistryValue::string(L"first")},
                                             {L"A\\One", L"Size", RegistryValue::dword(7)},
                                             {L"B", L"Name", RegistryValue::string(L"second")}}));
    EXPECT_EQ(saved_changes(store()), 1u);
    forget_what_was_read();
    EXPECT_EQ(device::registry_get_value(RegistryRoot::LocalMachine, L"A\\One", L"Name")->text, L"first");
    EXPECT_EQ(device::registry_get_value(RegistryRoot::LocalMachine, L"A\\One", L"Size")->number, 7u);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::LocalMachine, L"B", L"Name")->text, L"second");
    // One sub-key the file cannot hold refuses the whole change.
    EXPECT_FALSE(device::registry_set_values(RegistryRoot::LocalMachine,
                                             {{L"C", L"Name", RegistryValue::string(L"kept out")},
                                              {L"bad\nkey", L"Name", RegistryValue::string(L"x")}}));
    EXPECT_EQ(saved_changes(store()), 1u);
    EXPECT_FALSE(device::registry_open_key(RegistryRoot::LocalMachine, L"C", false));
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

// The program makes no key whose name ends in a blank, but a hand-written store may hold one: a change
// elsewhere writes the store again, and its values must stay under that key, not move to "Keys".
TEST_F(RegistryStore, AHandWrittenKeyEndingInABlankKeepsItsValues) {
    std::filesystem::create_directories(std::filesystem::path(store()).parent_path());
    std::ofstream(store()) << "Windows Registry Editor Version 5.00\n\n"
                           << "[HKEY_CURRENT_USER\\Software\\Keys ]\n\"A\"=dword:00000001\n";
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\Other", L"B",
                                           RegistryValue::dword(2)));
    EXPECT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Software\\Other", L"C",
                                           RegistryValue::dword(3)));
    const std::string text = store_text();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Keys ]\n\"A\"=dword:00000001\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("[HKEY_CURRENT_USER\\Software\\Keys]"), std::string::npos) << text;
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

// Four writers each setting values as fast as they can: every value of every writer is there at the end.
TEST_F(RegistryStore, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kValues = 250;
    auto write_values = [](const std::wstring& key) {
        bool ok = true;
        for (int i = 0; i < kValues; ++i) {
            ok &= device::registry_set_value(RegistryRoot::CurrentUser, key, L"v" + std::to_wstring(i),
                                             RegistryValue::dword(static_cast<uint32_t>(i)));
        }
        return ok;
    };
    std::vector<pid_t> children;
    for (int w = 1; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            _exit(write_values(L"Writer" + std::to_wstring(w)) ? 0 : 1);
        }
        children.push_back(pid);
    }
    const bool ok = write_values(L"Writer0");
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(ok);
    int kept = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i) {
            kept += device::registry_get_value(RegistryRoot::CurrentUser, L"Writer" + std::to_wstring(w),
                                               L"v" + std::to_wstring(i)) ==
                    RegistryValue::dword(static_cast<uint32_t>(i));
        }
    }
    EXPECT_EQ(kept, kWriters * kValues);
}

// A change reads the store file only when someone else changed it: by hand, or another process.
TEST_F(RegistryStore, AChangeRereadsTheFileOnlyWhenItChanged) {
    ASSERT_TRUE(
        device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"First", RegistryValue::dword(0)));
    const uint64_t loads = device::registry_store_loads();
    for (uint32_t i = 1; i <= 20; ++i) {
        ASSERT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"V" + std::to_wstring(i),
                                               RegistryValue::dword(i)));
        ASSERT_TRUE(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"First"));
    }
    EXPECT_EQ(device::registry_store_loads(), loads);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        _exit(device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"Other", RegistryValue::dword(7))
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(
        device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"Mine", RegistryValue::dword(8)));
    EXPECT_EQ(device::registry_store_loads(), loads + 1);
    forget_what_was_read();
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"Other"), RegistryValue::dword(7));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"Mine"), RegistryValue::dword(8));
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

// One line in another code page (a hand edit) is read as Windows-1252; the UTF-8 of every other line
// stays UTF-8, and the next write keeps both texts as they were read.
TEST_F(RegistryStore, ALineInAnotherCodePageSpoilsNoOtherLine) {
    std::filesystem::create_directories(std::filesystem::path(store()).parent_path());
    std::ofstream(store()) << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Text]\n"
                           << "\"Utf8\"=\"caf\xC3\xA9 \xE2\x82\xAC\"\n"
                           << "\"Latin\"=\"caf\xE9 \x80\"\n";
    const auto expected = RegistryValue::string(L"caf\u00E9 \u20AC");
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Text", L"Utf8"), expected);
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Text", L"Latin"), expected);
    ASSERT_TRUE(
        device::registry_set_value(RegistryRoot::CurrentUser, L"Text", L"Other", RegistryValue::dword(1)));
    const std::string text = store_text();
    EXPECT_TRUE(device::is_valid_utf8(text)) << text;
    EXPECT_NE(text.find("\"Utf8\"=\"caf\xC3\xA9 \xE2\x82\xAC\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Latin\"=\"caf\xC3\xA9 \xE2\x82\xAC\""), std::string::npos) << text;
    forget_what_was_read();
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Text", L"Utf8"), expected);
}

// A file name that is not valid UTF-8 keeps its bytes as U+DC80..U+DCFF; stored, it must read back
// exactly and leave the rest of the file valid UTF-8.
TEST_F(RegistryStore, FileNamesWithUndecodableBytesReadBackExactly) {
    const std::wstring name = device::decode_file_name("/music/bad\xFF\x80name \xC3\xA9.mp3");
    ASSERT_NE(name.find(static_cast<wchar_t>(0xDCFF)), std::wstring::npos);
    const std::wstring value_name = L"Last" + device::decode_file_name("\xFE");
    ASSERT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Files", value_name,
                                           RegistryValue::string(name)));
    ASSERT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Files", L"Cafe",
                                           RegistryValue::string(L"caf\u00E9")));
    EXPECT_TRUE(device::is_valid_utf8(store_text())) << store_text();
    for (int round = 0; round < 2; ++round) {  // read back, then once more after a write of what was read
        forget_what_was_read();
        EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Files", value_name),
                  RegistryValue::string(name));
        EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"Files", L"Cafe"),
                  RegistryValue::string(L"caf\u00E9"));
        EXPECT_EQ(device::encode_file_name(
                      device::registry_get_value(RegistryRoot::CurrentUser, L"Files", value_name)->text),
                  "/music/bad\xFF\x80name \xC3\xA9.mp3");
        ASSERT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, L"Files", L"Round",
                                               RegistryValue::dword(static_cast<uint32_t>(round))));
    }
}

// A key name that the file cannot hold is refused, never reported as set and lost at the next read,
// and never lets its text plant a key under another root.
TEST_F(RegistryStore, KeyNamesTheFileCannotHoldAreRefused) {
    const std::wstring refused[] = {
        L"A\nB",
        L"Software\\X]\n[HKEY_LOCAL_MACHINE\\Planted",
        L"A\rB",
        L"Trailing ",
        L" Leading\\K",
        L"Mid\\Tab\t\\K",
        std::wstring(L"Half") + static_cast<wchar_t>(0xDC80),
    };
    for (const std::wstring& sub_key : refused) {
        device::set_last_error(0);
        EXPECT_FALSE(
            device::registry_set_value(RegistryRoot::CurrentUser, sub_key, L"V", RegistryValue::dword(1)))
            << device::encode_file_name(sub_key);
        EXPECT_EQ(device::last_error(), device::error_code::invalid_parameter);
        EXPECT_FALSE(device::registry_open_key(RegistryRoot::CurrentUser, sub_key, true));
        EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, sub_key, L"V"));
        EXPECT_FALSE(device::registry_sub_keys(RegistryRoot::CurrentUser, sub_key));
    }
    // Blanks and other characters inside a name are kept.
    const std::wstring kept = L"Inner Space\\caf\u00E9 [1]\\Tab\there";
    ASSERT_TRUE(device::registry_set_value(RegistryRoot::CurrentUser, kept, L"V", RegistryValue::dword(2)));
    forget_what_was_read();
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, kept, L"V"), RegistryValue::dword(2));
    EXPECT_EQ(store_text().find("Planted"), std::string::npos) << store_text();
    EXPECT_EQ(device::registry_sub_keys(RegistryRoot::LocalMachine, L""), std::vector<std::wstring>{});
}

// A lock file another user left (a run under sudo) keeps this user from locking the store: a change
// then fails and says why, instead of writing unlocked over other writers' changes.
TEST_F(RegistryStore, AChangeThatCannotTakeTheLockFails) {
    TLX_REQUIRE_OTHER_USER();
    ASSERT_TRUE(
        device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"Mine", RegistryValue::dword(1)));
    // The other user may read the store and write in its folder, but not open the lock file (0600).
    namespace fs = std::filesystem;
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(fs::path(store()).parent_path(), fs::perms::all);
    fs::permissions(store(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    ASSERT_EQ(fs::status(store() + ".lock").permissions() & fs::perms::others_read, fs::perms::none);
    EXPECT_EQ(testing_support::run_test_as_other_user("RegistryStoreOtherUser.DISABLED_ChangeWithoutTheLock"),
              0);
    forget_what_was_read();
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"Theirs"));
    EXPECT_EQ(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"Mine"), RegistryValue::dword(1));
}

// The other user's side of the test above (TAMBERLIVOXEN_REGISTRY comes with the environment).
TEST(RegistryStoreOtherUser, DISABLED_ChangeWithoutTheLock) {
    device::set_last_error(0);
    const bool set =
        device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"Theirs", RegistryValue::dword(2));
    _exit(!set && device::last_error() == device::error_code::access_denied ? 0 : 1);
}

TEST_F(RegistryStore, AStoreThatCannotBeWrittenReportsFailure) {
    setenv("TAMBERLIVOXEN_REGISTRY", "/proc/no-such-folder/registry.reg", 1);
    EXPECT_FALSE(device::registry_set_value(RegistryRoot::CurrentUser, L"K", L"V", RegistryValue::dword(1)));
    EXPECT_FALSE(device::registry_get_value(RegistryRoot::CurrentUser, L"K", L"V"));
}

}  // namespace
