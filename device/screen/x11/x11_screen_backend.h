#pragma once
// The device screen in one X11 window (Xlib; frames through MIT-SHM when the server offers it, plain
// XPutImage otherwise). It only translates: X events become the device's raw input (the mouse buttons as
// pen buttons, keys with the text they typed, wheel notches, the close box as a close request), and the
// rules of device/screen/raw_input.h decide what they do, as for the headless backend. Keys are looked
// up through the X input method where one is set, so composed and non-Latin characters arrive too. The
// device clipboard meets the desktop's CLIPBOARD selection (X11Clipboard).
//
// Two connections: the UI thread presents through one; an input thread owns the other, on which the
// window was made (so the pen and key events arrive there), and repaints exposed parts from the same
// pixels. The window has the screen's size and cannot be resized. It carries the program's identity for
// the desktop (class, process, icon; x11_window_properties.h), and its title follows the active window's.
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/base/geometry.h"
#include "device/screen/desktop_identity.h"
#include "device/screen/screen_backend.h"

namespace device {

class X11Clipboard;

class X11ScreenBackend : public ScreenBackend {
  public:
    // None (and logged) when the display cannot be opened. An empty name means $DISPLAY. Not `mapped`,
    // the window stays off the screen until set_mapped(true): a hidden start never flashes it.
    static std::unique_ptr<X11ScreenBackend> open(Size size, const std::string& display_name = "",
                                                  bool mapped = true, const DesktopIdentity& identity = {});
    ~X11ScreenBackend() override;

    Size size() const override { return m_size; }
    void set_mapped(bool mapped) override;
    void set_title(const std::wstring& title) override;
    // The X window id, for tools that look at or drive the window (xdotool, import).
    unsigned long window() const { return m_window; }
    bool uses_shared_memory() const { return m_shm; }

    struct Connection;  // the Xlib state, private to the implementation

  private:
    X11ScreenBackend(Size size, bool mapped);
    bool start(const std::string& display_name, const DesktopIdentity& identity);
    void present(const WindowSurface& frame, const Rect& region) override;
    void run_input();

    Size m_size;
    std::unique_ptr<Connection> m_x;
    unsigned long m_window = 0;
    bool m_shm = false;
    bool m_mapped = true;
    std::wstring m_own_title;   // shown while no window is active
    std::wstring m_title;       // shown now
    std::mutex m_pixels_mutex;  // the image's pixels, shared by present and the input thread's repaint
    std::thread m_input;
    std::unique_ptr<X11Clipboard> m_clipboard;
};

}  // namespace device
