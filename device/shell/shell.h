#pragma once
// The handheld's shell, drawn by the device layer on the device screen:
//  - the title strip across the top: the active window's title, and a Done button for a window that
//    asked for one (a tap on it sends WM_COMMAND IDOK to that window); the desktop's title of the
//    screen's window follows the strip's (ScreenBackend::set_title);
//  - menu bars along the bottom (menu_bar.h), popup menus (menu.h), message boxes;
//  - tap-and-hold recognition and the input panel, which this layer never shows.
//
// One Shell lives on the UI thread next to the Screen. `refresh` brings the title strip up to date and
// composes the screen; the program's message loops call it after every message they handle.
#include <optional>
#include <string>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/system/message_box.h"
#include "device/window/message.h"

namespace device {

class Screen;

class Shell {
  public:
    // `present_message_boxes`: install the presenter of device/system/message_box.h, so boxes of the
    // fatal-error reporter appear on the device screen (only where a person can answer them).
    explicit Shell(Screen& screen, bool present_message_boxes = false);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    static Shell* current();
    Screen& screen() { return m_screen; }
    WindowId title_strip() const { return m_title; }
    // Repaints the title strip when the active window or its title changed, then composes the screen.
    void refresh();

  private:
    Screen& m_screen;
    WindowId m_title;
    WindowId m_host;  // answers message boxes asked for on other threads
    std::optional<ScopedMessageBoxPresenter> m_presenter;
};

// Brings the shell's strips and the screen up to date when a Shell lives; nothing otherwise.
void refresh_shell();

// SHDoneButton: shows or hides the Done button for the window.
bool set_done_button(WindowId window, bool shown);
// Where the Done button is drawn (screen coordinates), empty when it is not shown.
Rect done_button_rect();

// SHSendBackToFocusWindow: hands a message the shell received (the Back key's WM_HOTKEY) to the window
// with the keyboard focus, so an edit there deletes a character; the focus window's answer, 0 without one.
LResult send_back_to_focus_window(uint32_t message, WParam wparam, LParam lparam);
// SHNavigateBack: goes back to the program that was in front before. This device runs no other program,
// so nothing changes on the screen; the calls are counted for tests.
void navigate_back();
uint64_t navigate_back_count();

// The input panel: never shown by this layer.
constexpr uint32_t SIPF_ON = 0x1;
struct SipInfo {
    uint32_t flags = 0;
    Rect visible_desktop;
};
// Always succeeds: the panel is hidden and the visible desktop is the screen below the title strip.
bool get_sip_info(SipInfo& info);
// Records what the window asked for; the panel stays hidden.
bool set_sip_preference(WindowId window, bool shown);
bool sip_requested(WindowId window);

// SHRecognizeGesture: after a press at `client_point` of the window, waits for the pen. Held for the
// hold time (500 ms) without moving more than 3 pixels: answers kGestureContextMenu and swallows the pen
// until it is lifted. Lifted or moved earlier: answers 0 and leaves those pen messages queued.
constexpr int kGestureContextMenu = 1000;
constexpr uint32_t kGestureHoldMs = 500;
int recognize_gesture(WindowId window, Point client_point);
// A desktop convenience: the next press at this screen point (a right click) is a tap-and-hold at once,
// without the wait. Any thread may call it, just before delivering the press.
void mark_instant_gesture(Point screen_point);

// A message box with an OK button on the device screen, owned by `owner` (disabled meanwhile). Returns
// when OK is tapped or Enter or Escape pressed; IDOK (1). From another thread than the Shell's, the box
// is shown on the Shell's thread and the call waits for it. Without a Shell only standard error sees it.
int shell_message_box(WindowId owner, const std::wstring& text, const std::wstring& caption);

}  // namespace device
