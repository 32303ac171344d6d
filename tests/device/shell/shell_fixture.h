#pragma once
// The shell on a 240 x 320 headless screen, with plain top-level windows a test makes and the messages
// it leaves behind dispatched or dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/base/clock.h"
#include "device/screen/memory/memory_screen_backend.h"
#include "device/screen/screen.h"
#include "device/shell/shell.h"
#include "device/shell/shell_popups.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"

namespace device {

class ShellFixture : public ::testing::Test {
  protected:
    // `present_message_boxes`: the fatal-error reporter's boxes appear on the device screen.
    explicit ShellFixture(bool present_message_boxes = false) : m_present(present_message_boxes) {}
    void SetUp() override {
        Clock::use_real();
        auto backend = std::make_unique<MemoryScreenBackend>(Size{240, 320});
        m_backend = backend.get();
        m_screen = std::make_unique<Screen>(std::move(backend));
        m_shell = std::make_unique<Shell>(*m_screen, m_present);
        register_class({"ShellTestWindow", default_window_proc, 0});
    }
    void TearDown() override {
        set_shell_popup_listener({});
        for (WindowId w : m_windows) {
            destroy_window(w);
        }
        m_shell.reset();
        m_screen.reset();
        Message msg;
        while (peek_message(msg, kNoWindow, 0, 0, PeekMode::Remove)) {
        }
    }
    WindowId make_window(const std::wstring& title) {
        CreateParams params;
        params.class_name = "ShellTestWindow";
        params.title = title;
        params.style = WS_VISIBLE;
        const WindowId w = create_window(params);
        m_windows.push_back(w);
        return w;
    }
    // Dispatches what is queued, then brings the screen up to date.
    void settle() {
        Message msg;
        while (peek_message(msg, kNoWindow, 0, 0, PeekMode::Remove)) {
            translate_message(msg);
            dispatch_message(msg);
        }
        m_shell->refresh();
    }

    bool m_present;
    MemoryScreenBackend* m_backend = nullptr;
    std::unique_ptr<Screen> m_screen;
    std::unique_ptr<Shell> m_shell;
    std::vector<WindowId> m_windows;
};

}  // namespace device
