// The clipboard, the desktop opener and the message box.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    EXPECT_TRUE(device::clipboard_set(format::unicode_text, {'h', 0, 'i', 0, 0, 0}));
    device::clipboard_close();
    // Someone else (another thread here) has it open: we cannot.
    std::thread([] { EXPECT_TRUE(device::clipboard_open()); }).join();
    EXPECT_FALSE(device::clipboard_open());
    EXPECT_EQ(device::clipboard_data(format::unicode_text)->size(), 6u);  // theirs to read
    device::clipboard_close();
    EXPECT_EQ(device::clipboard_data(format::unicode_text), nullptr) << "closed clipboard gives nothing";
    EXPECT_FALSE(device::clipboard_set(format::text, {1}));
    ASSERT_TRUE(device::clipboard_open());
    EXPECT_EQ(device::clipboard_data(format::text), nullptr);
    EXPECT_TRUE(device::clipboard_empty());
    EXPECT_EQ(device::clipboard_data(format::unicode_text), nullptr);
    device::clipboard_close();
}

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
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << log
                          << ".tmp'\necho END >> '" << log << ".tmp'\nmv '" << log << ".tmp' '" << log
                          << "'\n";
    chmod(script.c_str(), 0700);
    setenv("TAMBERLIVOXEN_OPENER", script.c_str(), 1);
    setenv("TAMBERLIVOXEN_MAILER", script.c_str(), 1);
    const std::wstring nasty = L"/music/it's \"a\"; rm -rf $HOME `x` & song.mp3";
    ASSERT_TRUE(device::open_with_desktop(nasty));
    EXPECT_EQ(wait_for_file(log), "[/music/it's \"a\"; rm -rf $HOME `x` & song.mp3]\nEND\n");
    std::filesystem::remove(log);
    ASSERT_TRUE(device::mail_with_attachment(L"/a b/c.wav"));
    EXPECT_EQ(wait_for_file(log), "[--attach]\n[/a b/c.wav]\nEND\n");
    unsetenv("TAMBERLIVOXEN_OPENER");
    unsetenv("TAMBERLIVOXEN_MAILER");
    EXPECT_FALSE(device::spawn_program({L"/no/such/program"}));
    EXPECT_FALSE(device::spawn_program({}));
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
        device::show_message_box(L"bad {3} \u00E9", L"X::y");
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(text, L"bad {3} \u00E9");
    EXPECT_EQ(caption, L"X::y");
    EXPECT_EQ(err, "X::y: bad {3} \xC3\xA9\n");
}

TEST(MessageBoxDeathTest, TerminationUsesTheGivenCode) {
    EXPECT_EXIT(device::terminate_process(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
