/*
 * Checks the log file byte by byte while logging is switched on and off through a value in the
 * registry store. os::log() looks at that value when it is called, so a change takes effect at the
 * next call, whether it came from the program or from an edit of the store on disk. Switching off
 * keeps the file; switching on starts it anew with the UTF-16 mark. The later tests send other
 * sources into the same log: registry writes, fatal errors and, while a route object lives, the
 * device layer's diagnostics.
 */
#include "foundation/log.h"

#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "device/base/diagnostics.h"
#include "device/system/message_box.h"
#include "foundation/device_log_route.h"
#include "foundation/fatal.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"
#include "tests/support/outside_tool.h"

namespace {

using testing_support::TestHome;

const std::wstring kWexa = L"HKEY_CURRENT_USER\\Software\\WEXA";

// Gives the bytes without the mark, so expected values put "\xFF\xFE" in front themselves.
std::string utf16(const std::wstring& text) {
    return device::encode_utf16le(text);
}

// Each test starts with logging off, so the stream left by the test before (another home) is closed.
class Log : public ::testing::Test {
  protected:
    void SetUp() override { switch_log(0); }
    void switch_log(uint32_t value) {
        ASSERT_TRUE(os::registry_set_dword(kWexa, L"Log", value));
        // This call applies the new value at once. Without it an off followed by an on could pass
        // with no call in between, and the file would not be started anew.
        os::log();
    }
    bool log_exists() const { return std::filesystem::exists(home.log_file()); }
    std::string log_bytes() const { return TestHome::read(home.log_file()); }
    TestHome home;
};

TEST_F(Log, OffWritesNothingAndMakesNoFile) {
    // With the store gone there is no value to read, and that too must mean off.
    std::filesystem::remove(home.registry());
    os::log() << L"discarded" << 3 << 0.5;
    EXPECT_FALSE(log_exists());
}

TEST_F(Log, IsUtf16WithAMarkAndMadeAnewEachTimeItIsSwitchedOn) {
    switch_log(1);
    ASSERT_TRUE(log_exists());
    EXPECT_EQ(log_bytes(), "\xFF\xFE");
    // Operands of each kind are written one after the other with nothing added between them; a
    // double gets six decimals, so 0.5 becomes 0.500000.
    os::log() << L"first " << "abc" << L" " << 42 << L" " << -7 << L" " << 0.5 << L"\n";
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"first abc 42 -7 0.500000\n"));
    switch_log(0);
    os::log() << L"dropped";
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"first abc 42 -7 0.500000\n")) << "kept while off";
    switch_log(1);
    os::log() << std::wstring(L"caf\u00E9 \U0001F3B5") << "\n";
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"caf\u00E9 \U0001F3B5\n")) << "emptied when on again";
    if (!testing_support::find_tool("iconv").empty()) {
        const auto text = testing_support::run_tool({"iconv", "-f", "UTF-16", "-t", "UTF-8"}, log_bytes());
        EXPECT_EQ(text.output, "caf\xC3\xA9 \xF0\x9F\x8E\xB5\n");
    }
    if (!testing_support::find_tool("file").empty()) {
        const auto kind = testing_support::run_tool({"file", "-b", home.log_file()});
        EXPECT_NE(kind.output.find("UTF-16, little-endian"), std::string::npos) << kind.output;
    }
}

TEST_F(Log, AShellEditOfTheStoreTurnsItOnAtTheNextLine) {
    os::log() << L"before\n";
    EXPECT_FALSE(log_exists());
    // SetUp has stored the value as 0, which gives sed its text to find. sed also ends with 0 when
    // nothing matches, so a changed store format would show only in the last check.
    const std::string edit =
        "sed -i 's/\"Log\"=dword:00000000/\"Log\"=dword:00000001/' '" + home.registry() + "'";
    ASSERT_EQ(testing_support::run_tool({"sh", "-c", edit}).exit_code, 0);
    os::log() << L"after\n";
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"after\n"));
}

TEST_F(Log, RegistryWritesLeaveTheirTrace) {
    switch_log(1);
    ASSERT_TRUE(os::registry_set_string(kWexa, L"Skin", L"x"));
    // Only the string write leaves lines; the write that switched the log on is not in the new
    // file.
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"xxxxx 0\nxxxxx 1\nxxxxx 3\n"));
}

TEST_F(Log, ManyThreadsNeverTearAnOperandWhileTheSwitchFlips) {
    switch_log(1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t) {
        // t is copied because the loop goes on changing it while the thread runs; stop is shared
        // so that it can end the threads early.
        writers.emplace_back([t, &stop] {
            const std::wstring token = L"[" + std::wstring(40, static_cast<wchar_t>(L'a' + t)) + L"]";
            for (int i = 0; i < 300 && !stop; ++i) {
                os::log() << token;
            }
        });
    }
    // Every switch back to on empties the file, so the number of tokens left depends on timing.
    // The checks below therefore look at the form of the text and not at its length.
    for (int flip = 0; flip < 20; ++flip) {
        switch_log(flip % 2);
    }
    switch_log(1);
    stop = true;
    for (auto& w : writers) {
        w.join();
    }
    // The writers may have finished before the last emptying. These six lines, written after all
    // joins, make sure there is something to check.
    for (int t = 0; t < 6; ++t) {
        os::log() << L"[" + std::wstring(40, static_cast<wchar_t>(L'a' + t)) + L"]";
    }
    const std::string bytes = log_bytes();
    ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    const std::wstring text = device::decode_utf16le(bytes.substr(2));
    // Every operand is "[" + 40 times one letter a..f + "]", whole. (Checked by hand: a std::regex over
    // tens of thousands of characters recurses deep enough to overflow the stack.)
    constexpr size_t kToken = 42;
    ASSERT_EQ(text.size() % kToken, 0u) << "torn operand in the log";
    for (size_t at = 0; at < text.size(); at += kToken) {
        // The token's first letter decides what the other 39 must be, so a mix of two threads'
        // letters fails even when the length fits.
        const wchar_t letter = text[at + 1];
        const std::wstring expected = L"[" + std::wstring(40, letter) + L"]";
        ASSERT_TRUE(letter >= L'a' && letter <= L'f' && text.compare(at, kToken, expected) == 0)
            << "torn or stray characters in the log at " << at;
    }
}

TEST_F(Log, FatalLogsShowsTheBoxAndEndsWithANonZeroCode) {
    switch_log(1);
    // The block runs in a child process, so the presenter and the exit do not touch this one. The
    // pattern is matched against the child's standard error, where the message must come before
    // the box.
    EXPECT_EXIT(
        {
            const device::ScopedMessageBoxPresenter presenter([](const std::wstring& text,
                                                                 const std::wstring& caption) {
                const std::string line =
                    "presented [" + device::encode_ansi(text) + "] [" + device::encode_ansi(caption) + "]\n";
                ::write(2, line.data(), line.size());
            });
            fatal(L"X::y", L"bad {3}");
        },
        ::testing::ExitedWithCode(kFatalExitCode),
        "X::y: bad \\{3\\}\npresented \\[bad \\{3\\}\\] \\[X::y\\]");
    // The child wrote to the same log file, so its line can be read here after it has ended.
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"Zirur: bad {3} @ X::y\n"));
}

// While the route stands the device layer's lines are log lines and none reaches standard error.
TEST_F(Log, TheRouteSendsDeviceDiagnosticsToTheLog) {
    switch_log(1);
    testing::internal::CaptureStderr();
    {
        // The route lasts as long as this object; the closing brace ends it before the output is
        // checked.
        const os::DeviceLogRoute route;
        device::diagnostic("sound: cannot open ALSA device hw:9");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(log_bytes(), "\xFF\xFE" + utf16(L"sound: cannot open ALSA device hw:9\n"));
    // Reading the captured text ended the first capture, so a second one is needed.
    testing::internal::CaptureStderr();
    device::diagnostic("after the route");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the route\n");
}

}  // namespace
