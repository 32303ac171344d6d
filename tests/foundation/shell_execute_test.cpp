/*
 * Checks how execute_file and open_url turn a file and its parameters into a started program. The
 * fixture writes small shell scripts that record their own path and arguments, and names two of
 * them in the environment as opener and mailer. A test makes a call, then waits for the matching
 * record file and compares it as a whole, so a wrong program, a wrong split or an extra argument
 * shows up.
 */
#include "foundation/shell_execute.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/log.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"

namespace {

using testing_support::TestHome;

// A stand-in program that writes each argument it got on a line of its own, then "END".
std::string make_recorder(const TestHome& home, const std::string& name, const std::string& out) {
    const std::string script = home.file(name);
    // The script writes to a .tmp name and renames it when done, so a reader sees either no record
    // or a full one. The brackets show where one argument ends and the next begins.
    TestHome::write(script,
                    "#!/bin/sh\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; "
                    "echo END; } > '" +
                        out + ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
    chmod(script.c_str(), 0700);
    return script;
}

// Polls because the started program runs on its own: up to 500 tries 10 ms apart, about five
// seconds. On timeout the returned text matches no expected record.
std::string wait_for(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        const std::string text = TestHome::read(path);
        if (text.find("END\n") != std::string::npos) {
            // Later cases reuse the same name, and a leftover record would be taken for theirs.
            std::filesystem::remove(path);
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing started)";
}

class ShellExecute : public ::testing::Test {
  protected:
    void SetUp() override {
        opener = make_recorder(home, "opener", home.file("opened"));
        mailer = make_recorder(home, "mailer", home.file("mailed"));
        program = make_recorder(home, "tool", home.file("ran"));
        setenv("TAMBERLIVOXEN_OPENER", opener.c_str(), 1);
        setenv("TAMBERLIVOXEN_MAILER", mailer.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TAMBERLIVOXEN_OPENER");
        unsetenv("TAMBERLIVOXEN_MAILER");
    }
    TestHome home;
    std::string opener, mailer, program;
};

TEST_F(ShellExecute, MapsTheHandheldsProgramsToTheDesktopsOpeners) {
    const std::string h = home.folder();
    // The parameters of the tool arrive as one argument with the semicolon, quotes and $HOME
    // intact, so no shell has interpreted them. For the mailer, -attach becomes --attach and the
    // path with its spaces stays one argument.
    const struct {
        std::wstring file, parameters;
        std::string output, expected;
    } cases[] = {
        {L"%app_path%/help/index.htm", L"", "opened", opener + "\n[" + h + "/help/index.htm]\nEND\n"},
        {L"iexplore.exe", L"http://example.org/a?b=1&c=2", "opened",
         opener + "\n[http://example.org/a?b=1&c=2]\nEND\n"},
        {L"/Windows/TMail.exe", L"-attach %app_path%/My Rec 1.wav", "mailed",
         mailer + "\n[--attach]\n[" + h + "/My Rec 1.wav]\nEND\n"},
        {L"%app_path%/tool", L"a b; rm -rf \"$HOME\"", "ran", program + "\n[a b; rm -rf \"$HOME\"]\nEND\n"},
        {L"%app_path%/song's \"name\".mp3", L"", "opened",
         opener + "\n[" + h + "/song's \"name\".mp3]\nEND\n"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(execute_file(c.file, c.parameters));
        EXPECT_EQ(wait_for(home.file(c.output)), c.expected);
    }
    os::open_url(L"http://example.org/");
    EXPECT_EQ(wait_for(home.file("opened")), opener + "\n[http://example.org/]\nEND\n");
    setenv("TAMBERLIVOXEN_OPENER", "/no/such/opener", 1);
    EXPECT_FALSE(execute_file(L"/tmp/x.htm", L""));
}

TEST_F(ShellExecute, LogsTheExpandedCall) {
    // Off first, so that switching on makes this home's log file.
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
    os::log();
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    EXPECT_TRUE(execute_file(L"%app_path%/readme.txt", L""));
    wait_for(home.file("opened"));
    // The log starts with the UTF-16LE byte order mark. The path is logged after %app_path% is
    // expanded, and empty parameters still leave the comma and space before the bracket.
    EXPECT_EQ(TestHome::read(home.log_file()),
              "\xFF\xFE" + device::encode_utf16le(L"execute_file(" + home.wfolder() + L"/readme.txt, )\n"));
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 0));
}

}  // namespace
