// The clipboard, the desktop opener and the message box.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "device/system/clipboard.h"
#include "device/system/desktop_opener.h"
#include "device/system/message_box.h"
#include "tests/support/temp_dir.h"

namespace {

namespace format = device::clipboard_format;

TEST(Clipboard, OneOpenerAtATimeAndBlocksKeepTheirSize) {
    ASSERT_TRUE(device::clipboard_open());
    EXPECT_FALSE(device::clipboard_open());
    EXPECT_TRUE(device::clipboard_empty());
    // Three UTF-16 units, 'h', 'i' and the terminator, make the six bytes whose count is checked
    // from the other side below.
    EXPECT_TRUE(device::clipboard_set(format::unicode_text, {'h', 0, 'i', 0, 0, 0}));
    device::clipboard_close();
    // Someone else (another thread here) has it open: we cannot.
    std::thread([] { EXPECT_TRUE(device::clipboard_open()); }).join();
    // The thread has ended without closing, and its hold on the clipboard outlives it. The join
    // guarantees that its open came first.
    EXPECT_FALSE(device::clipboard_open());
    EXPECT_EQ(device::clipboard_data(format::unicode_text)->size(), 6u);  // theirs to read
    // Closes what the other thread opened; the later open on this thread succeeds only because of
    // it.
    device::clipboard_close();
    EXPECT_EQ(device::clipboard_data(format::unicode_text), nullptr) << "closed clipboard gives nothing";
    // Refused because nobody has the clipboard open, so no text block turns up after the next
    // open.
    EXPECT_FALSE(device::clipboard_set(format::text, {1}));
    ASSERT_TRUE(device::clipboard_open());
    EXPECT_EQ(device::clipboard_data(format::text), nullptr);
    EXPECT_TRUE(device::clipboard_empty());
    EXPECT_EQ(device::clipboard_data(format::unicode_text), nullptr);
    device::clipboard_close();
}

// Polls up to 500 times with 10 ms between tries, about five seconds. A file that does not exist
// yet reads as empty and is tried again; after the last try the empty result fails the caller's
// comparison.
std::string wait_for_file(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find("END\n") != std::string::npos) {
            return s.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

TEST(DesktopOpener, PassesEachArgumentAsItIsWithoutAShell) {
    testing_support::TempDir dir;
    const std::string script = dir.file("opener.sh");
    const std::string log = dir.file("args");
    // The script writes to a .tmp name and renames it when done, so the poller never reads half a
    // log. The brackets show where each argument begins and ends.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log
                          << ".tmp'\necho END >> '" << log << ".tmp'\nmv '" << log << ".tmp' '" << log
                          << "'\n";
    chmod(script.c_str(), 0700);
    setenv("TAMBERLIVOXEN_OPENER", script.c_str(), 1);
    setenv("TAMBERLIVOXEN_MAILER", script.c_str(), 1);
    // A shell would split this at the semicolon, expand $HOME and run the backquoted part. Coming
    // back whole inside one pair of brackets shows that none took part.
    const std::wstring nasty = L"/music/it's \"a\"; rm -rf $HOME `x` & song.mp3";
    ASSERT_TRUE(device::open_with_desktop(nasty));
    EXPECT_EQ(wait_for_file(log), "[/music/it's \"a\"; rm -rf $HOME `x` & song.mp3]\nEND\n");
    // The old log also ends in END, so wait_for_file would return it at once and hide what the
    // mailer receives.
    std::filesystem::remove(log);
    ASSERT_TRUE(device::mail_with_attachment(L"/a b/c.wav"));
    EXPECT_EQ(wait_for_file(log), "[--attach]\n[/a b/c.wav]\nEND\n");
    unsetenv("TAMBERLIVOXEN_OPENER");
    unsetenv("TAMBERLIVOXEN_MAILER");
    EXPECT_FALSE(device::spawn_program({L"/no/such/program"}));
    EXPECT_FALSE(device::spawn_program({}));
}

// How the watched opener ended, once it has.
class OpenerEnd {
  public:
    // The callback keeps a pointer to this object, which must therefore outlive the watched
    // program's report. The lock lets the report arrive on another thread than the one waiting.
    std::function<void(const device::ProgramEnd&)> callback() {
        return [this](const device::ProgramEnd& end) {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_end = end;
            m_ended = true;
            m_changed.notify_all();
        };
    }
    // False when it has not ended within a minute.
    bool wait(device::ProgramEnd& end) {
        // The flag in the predicate covers a report that arrives before the wait begins, and
        // spurious wakeups. On a timeout the caller gets a default ProgramEnd.
        std::unique_lock<std::mutex> hold(m_lock);
        const bool ended = m_changed.wait_for(hold, std::chrono::minutes(1), [this] { return m_ended; });
        end = m_end;
        return ended;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ended = false;
    device::ProgramEnd m_end;
};

TEST(DesktopOpener, AWatchedOpenerReportsItsExitAndItsErrors) {
    testing_support::TempDir dir;
    const std::string script = dir.file("opener.sh");
    const std::string child = dir.file("child.pid");
    const struct {
        const char* what;
        std::string body;  // empty: no opener at all
        bool started;
        int exit_code;
        std::string errors;
    } cases[] = {
        {"no program for the document", "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3",
         true, 3, "xdg-open: no method available for opening '/a b.html'\n"},
        // The program it starts keeps its standard error: the end is told when the opener ends.
        {"handed to a program that runs on", "sleep 600 &\necho $! >'" + child + "'\nexit 0", true, 0, ""},
        {"no opener", "", false, -1, "cannot be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This path is never created in the temporary directory, so starting it must fail and the
        // end be reported with started false.
        if (c.body.empty()) {
            setenv("TAMBERLIVOXEN_OPENER", dir.file("no such opener").c_str(), 1);
        } else {
            std::ofstream(script) << "#!/bin/sh\n" << c.body << "\n";
            chmod(script.c_str(), 0700);
            setenv("TAMBERLIVOXEN_OPENER", script.c_str(), 1);
        }
        OpenerEnd watched;
        device::open_with_desktop_watched(L"/a b.html", watched.callback());
        device::ProgramEnd end;
        EXPECT_TRUE(watched.wait(end));
        EXPECT_EQ(end.started, c.started);
        EXPECT_EQ(end.exit_code, c.exit_code);
        // Both conditions count: the first case starts but exits with 3, so it has not succeeded.
        EXPECT_EQ(end.succeeded(), c.started && c.exit_code == 0);
        // A started opener's errors are exactly what the script wrote to standard error. One that
        // never started has a message from the device layer, of which only a part is fixed here.
        if (c.started) {
            EXPECT_EQ(end.errors, c.errors);
        } else {
            EXPECT_NE(end.errors.find(c.errors), std::string::npos) << end.errors;
        }
    }
    unsetenv("TAMBERLIVOXEN_OPENER");
    // The second case leaves its sleep running for ten minutes, so it is killed by the pid the
    // script saved. Zero or a negative number would make kill signal a whole group of processes,
    // hence the check.
    std::ifstream pid_file(child);
    pid_t pid = 0;
    if (pid_file >> pid && pid > 0) {
        kill(pid, SIGKILL);
    }
}

TEST(MessageBox, GoesToStandardErrorAndToThePresenter) {
    std::wstring text, caption;
    std::string err;
    {
        const device::ScopedMessageBoxPresenter presenter([&](const std::wstring& t, const std::wstring& c) {
            text = t;
            caption = c;
        });
        testing::internal::CaptureStderr();
        // The braces and colons would show up altered if the text were used as a format string.
        // The accented letter checks the encoding: U+00E9 becomes the bytes C3 A9.
        device::show_message_box(L"bad {3} \u00E9", L"X::y");
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(text, L"bad {3} \u00E9");
    EXPECT_EQ(caption, L"X::y");
    EXPECT_EQ(err, "X::y: bad {3} \xC3\xA9\n");
}

TEST(MessageBoxDeathTest, TerminationUsesTheGivenCode) {
    // The death test runs the call in a child process, so the suite itself survives.
    EXPECT_EXIT(device::terminate_process(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
