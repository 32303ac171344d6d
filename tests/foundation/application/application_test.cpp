#include "foundation/application.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "device/base/text_encoding.h"
#include "device/gdi/cursor.h"
#include "device/ipc/remote_windows.h"
#include "device/window/message_queue.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "foundation/registry.h"
#include "tests/foundation/test_home.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::TempDir;

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Each test gets its own runtime folder (locks and sockets) and application name, so parallel test
// processes never meet.
class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TAMBERLIVOXEN_RUNTIME_DIR", (m_dir.path() / "run").c_str(), 1);
        m_name = L"TlxTest" + std::to_wstring(getpid());
        os::Application::set_handover_timeout_ms(10000);
    }
    void TearDown() override {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        unsetenv("TAMBERLIVOXEN_RUNTIME_DIR");
    }

    // Starts this test program again as a first instance ("first": takes one hand-over and exits;
    // "hung": never looks at its messages; "starting": keeps the lock and makes no window, as a start
    // whose message box waits for an answer) and waits until it is that far. A "first" instance ends
    // once the test writes "answered" into the folder.
    void start_first_instance(const std::string& role) {
        setenv("TLX_INSTANCE_ROLE", role.c_str(), 1);
        setenv("TLX_INSTANCE_DIR", m_dir.path().c_str(), 1);
        setenv("TLX_INSTANCE_NAME", device::encode_ansi(m_name).c_str(), 1);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const char* args[] = {self.c_str(), "--gtest_also_run_disabled_tests",
                              "--gtest_filter=InstanceChild.DISABLED_Run", nullptr};
        ASSERT_EQ(posix_spawn(&m_child, self.c_str(), nullptr, nullptr, const_cast<char**>(args), environ),
                  0);
        unsetenv("TLX_INSTANCE_ROLE");
        ASSERT_TRUE(wait_for_file(m_dir.path() / "ready", 10s)) << "the first instance did not start";
    }

    int wait_child() {
        int status = 0;
        waitpid(m_child, &status, 0);
        m_child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir m_dir;
    std::wstring m_name;
    pid_t m_child = -1;
};

TEST_F(SingleInstance, ASecondStartHandsItsCommandLineToTheFirst) {
    start_first_instance("first");
    // The argument is relative to this process's folder; the first instance gets it made absolute.
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    std::ofstream(m_dir.path() / "a b.mp3") << "x";
    const char* argv[] = {"tamberlivoxen", "a b.mp3"};
    const std::wstring line = os::command_line_from_arguments(2, argv);
    std::filesystem::current_path(old_cwd);
    EXPECT_EQ(line, device::decode_file_name((m_dir.path() / "a b.mp3").string()));

    os::Application app(nullptr, m_name);
    EXPECT_TRUE(app.check_single_instance(line));
    EXPECT_FALSE(app.handover_timed_out());
    std::ofstream(m_dir.path() / "answered") << "1";  // the first instance may go now
    EXPECT_EQ(wait_child(), 0);
    // dwData 0, then UTF-16LE without a terminating zero: cbData is twice the characters.
    const std::string received = read_file(m_dir.path() / "received");
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received.substr(0, 2), "0 ");
    EXPECT_EQ(received.substr(2), device::encode_utf16le(line));
    EXPECT_EQ(received.size() - 2, 2 * line.size());
    EXPECT_EQ(read_file(m_dir.path() / "thread"), "ui");
}

TEST_F(SingleInstance, AfterTheFirstIsKilledTheNextStartIsFirst) {
    start_first_instance("hung");
    kill(m_child, SIGKILL);
    wait_child();
    os::Application app(nullptr, m_name);
    EXPECT_FALSE(app.check_single_instance(L"/x.wav"));
    EXPECT_TRUE(device::is_serving_window_class(device::encode_ansi(app.window_class_name())));
    // Start-up goes on under the wait cursor until the main form exists.
    EXPECT_EQ(device::current_cursor(), device::CursorShape::Wait);
    app.release_single_instance();
    EXPECT_EQ(device::current_cursor(), device::CursorShape::Arrow);
}

TEST_F(SingleInstance, AFirstThatNeverAnswersDoesNotHangTheSecond) {
    start_first_instance("hung");
    os::Application::set_handover_timeout_ms(300);
    os::Application app(nullptr, m_name);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(app.check_single_instance(L"/x.wav"));  // no second window, all the same
    EXPECT_TRUE(app.handover_timed_out());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// A first start that holds the lock without end (a message box of its start-up waits for an answer)
// does not hold the second start for ever: it gives up after the hand-over time-out, opening no window.
TEST_F(SingleInstance, AFirstStillStartingDoesNotHangTheSecond) {
    start_first_instance("starting");
    os::Application::set_handover_timeout_ms(300);
    os::Application app(nullptr, m_name);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(app.check_single_instance(L"/x.wav"));
    EXPECT_TRUE(app.handover_timed_out());
    EXPECT_TRUE(app.still_starting());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(device::is_serving_window_class(device::encode_ansi(app.window_class_name())));
}

// A runtime folder that another user (or a link) holds is given up for a private one, the check stays on,
// and the log says so.
TEST_F(SingleInstance, AForeignRuntimeFolderIsReplacedAndLogged) {
    testing_support::TestHome home;
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    testing_support::ScopedEnv env;
    env.unset("TAMBERLIVOXEN_RUNTIME_DIR");
    env.unset("XDG_RUNTIME_DIR");
    env.set("TMPDIR", m_dir.path().string());
    env.set("XDG_CACHE_HOME", (m_dir.path() / "cache").string());
    const auto usual = m_dir.path() / ("tamberlivoxen-" + std::to_string(getuid()));
    std::filesystem::create_directory(m_dir.path() / "elsewhere");
    std::filesystem::create_directory_symlink(m_dir.path() / "elsewhere", usual);
    {
        os::Application app(nullptr, m_name);
        EXPECT_FALSE(app.check_single_instance(L""));
        EXPECT_TRUE(device::is_serving_window_class(device::encode_ansi(app.window_class_name())));
        EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "cache" / "tamberlivoxen-runtime" /
                                            (device::encode_ansi(app.window_class_name()) + ".sock")));
    }
    const std::string bytes = testing_support::TestHome::read(home.log_file());
    ASSERT_GE(bytes.size(), 2u);
    const std::wstring text = device::decode_utf16le(bytes.substr(2));
    EXPECT_NE(text.find(L"Application::check_single_instance: the runtime folder " +
                        device::decode_file_name(usual.string())),
              std::wstring::npos)
        << device::encode_ansi(text);
}

TEST(ApplicationObject, NameLimitAndOneInstancePerProcess) {
    {
        os::Application app(nullptr, std::wstring(25, L'a'));
        EXPECT_EQ(os::Application::instance(), &app);
        EXPECT_EQ(app.window_class_name(), L"SkinnerClass_" + std::wstring(25, L'a'));
        EXPECT_DEATH(os::Application(nullptr, L"b"), "instance != 0");
    }
    EXPECT_EQ(os::Application::instance(), nullptr);
    EXPECT_EXIT(os::Application(nullptr, std::wstring(26, L'a')), ::testing::ExitedWithCode(3),
                "Application name is too long. Sorry.");
}

TEST(ApplicationObject, DestructionIsLoggedInFourSteps) {
    testing_support::TestHome home;
    ASSERT_TRUE(os::registry_set_dword(L"HKEY_CURRENT_USER\\Software\\WEXA", L"Log", 1));
    { os::Application app(nullptr, L"LogSteps"); }
    const std::string bytes = testing_support::TestHome::read(home.log_file());
    ASSERT_GE(bytes.size(), 2u);
    const std::wstring text = device::decode_utf16le(bytes.substr(2));
    size_t at = 0;
    for (int step = 1; step <= 4; ++step) {
        const std::wstring tail = L" Application::~Application " + std::to_wstring(step) + L"\n";
        const size_t found = text.find(tail, at);
        ASSERT_NE(found, std::wstring::npos) << "step " << step;
        // Each line starts with the tick count in decimal.
        const size_t line_start =
            text.rfind(L'\n', found) == std::wstring::npos ? 0 : text.rfind(L'\n', found) + 1;
        EXPECT_GT(found, line_start);
        EXPECT_TRUE(iswdigit(text[line_start]));
        at = found + tail.size();
    }
}

// The first instance of the tests above, in a process of its own.
TEST(InstanceChild, DISABLED_Run) {
    const std::string role = std::getenv("TLX_INSTANCE_ROLE") ? std::getenv("TLX_INSTANCE_ROLE") : "";
    const std::filesystem::path dir = std::getenv("TLX_INSTANCE_DIR");
    os::Application app(nullptr, device::decode_ansi(std::getenv("TLX_INSTANCE_NAME")));
    if (app.check_single_instance(L"")) {
        _exit(50);
    }
    if (role == "starting") {
        std::ofstream(dir / "ready") << "1";
        for (;;)
            pause();
    }
    const std::string class_name = device::encode_ansi(app.window_class_name());
    const auto ui_thread = std::this_thread::get_id();
    device::register_class(
        {class_name, [&](device::WindowId w, uint32_t m, device::WParam wp, device::LParam lp) {
             if (m != device::WM_COPYDATA)
                 return device::default_window_proc(w, m, wp, lp);
             const auto* copy = reinterpret_cast<const device::CopyData*>(lp);
             std::ofstream(dir / "received", std::ios::binary)
                 << copy->data << ' ' << std::string(static_cast<const char*>(copy->bytes), copy->size);
             std::ofstream(dir / "thread") << (std::this_thread::get_id() == ui_thread ? "ui" : "other");
             device::post_quit_message(0);
             return device::LResult(1);
         }});
    device::CreateParams params;
    params.class_name = class_name;
    params.style = device::WS_POPUP;  // hidden, as after a "-hide" start
    ASSERT_TRUE(device::create_window(params));
    app.release_single_instance();
    std::ofstream(dir / "ready") << "1";
    if (role == "hung") {
        for (;;)
            pause();
    }
    device::Message message;
    while (device::get_message(message) > 0) {
        device::dispatch_message(message);
    }
    // The serving thread sends the window's answer back after the loop has ended: the process goes
    // once the second start has it (or has given up on it).
    wait_for_file(dir / "answered", 60s);
    _exit(0);
}

}  // namespace
