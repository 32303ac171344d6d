#pragma once
// The device layer's window system: classes, windows, their tree, visibility, activation, focus and
// capture. Messages and timers are in message_queue.h, painting in paint.h, input injection in input.h.
//
//  - A window is named by a WindowId and belongs to the thread that created it; its procedure runs only
//    there. Calls that change a window (destroy, show, move, enable) are made on that thread.
//  - Top-level windows have an owner (or none); windows with WS_CHILD have a parent. `get_parent`
//    answers either. Geometry of a child is relative to its parent's client area; there is no non-client
//    area, so a window's client rectangle is its whole rectangle.
//  - Message-only windows (CreateParams::message_only) are never shown, painted or hit by input; they
//    exist to receive posted and sent messages and timers (the active-object scheduler uses one).
//  - Exactly one top-level window is active (the foreground window). Showing a top-level window
//    activates it unless it has WS_EX_TOOLWINDOW; it is raised with the windows it owns above it.
//    The first show of a window sends WM_SHOWWINDOW, then the activation notices, then WM_SIZE again.
//    Activation sends WM_ACTIVATE(WA_INACTIVE, new) to the old window, then WM_ACTIVATE(WA_ACTIVE or
//    WA_CLICKACTIVE, old) to the new one. Hiding or destroying the active window activates its owner when
//    visible and enabled, else the topmost other visible, enabled top-level window.
//  - Focus: `set_focus` sends WM_KILLFOCUS(new) to the old window, then WM_SETFOCUS(old) to the new one.
//    Hiding, disabling or destroying the focus window leaves no focus.
//  - Capture: one window may hold the pen. `set_capture` sends WM_CAPTURECHANGED(new) to the previous
//    holder, `release_capture` WM_CAPTURECHANGED(0); hiding or destroying the holder releases it. A pen-up
//    does not release it.
// Failures answer false, 0 or kNoWindow; nothing throws.
#include <cstdint>
#include <string>
#include <vector>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/window/message.h"
#include "device/window/window_styles.h"

namespace device {

struct WindowClass {
    std::string name;
    WindowProc procedure;
    uint32_t style = 0;  // CS_*
};

// False (and nothing changes) when a class of that name is already registered or the name is empty.
bool register_class(const WindowClass& window_class);
bool is_class_registered(const std::string& name);

struct CreateParams {
    std::string class_name;
    std::wstring title;
    uint32_t style = 0;     // WS_*
    uint32_t ex_style = 0;  // WS_EX_*
    // In the parent's client coordinates for a child, in screen coordinates otherwise. CW_USEDEFAULT
    // in `left` gives a top-level window the work area.
    Rect rect{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    WindowId parent;  // the parent with WS_CHILD, the owner otherwise
    bool message_only = false;
};

// Sends WM_CREATE (a result of -1 refuses the window) and then WM_SIZE, then shows the window when the
// style has WS_VISIBLE. kNoWindow for an unknown class, a missing parent or a refused creation.
WindowId create_window(const CreateParams& params);
// Sends WM_DESTROY to the window and then to its descendants, releases capture and focus, activates the
// next window and frees the id. False for a window that is not there or belongs to another thread.
bool destroy_window(WindowId window);
bool is_window(WindowId window);

WindowId get_parent(WindowId window);  // the parent of a child, the owner of a top-level window
WindowId get_top_level(WindowId window);
bool is_child(WindowId parent, WindowId window);  // `window` is a descendant of `parent`
std::vector<WindowId> get_children(WindowId window);
// Top-level windows that can be shown (not message-only), front first.
std::vector<WindowId> get_top_level_windows();
std::string get_class_name(WindowId window);
uint32_t get_style(WindowId window);
uint32_t get_ex_style(WindowId window);
// Changes the style bits other than WS_VISIBLE and WS_DISABLED; returns the old style.
uint32_t set_style(WindowId window, uint32_t style);

// The title: `set_window_text` sends WM_SETTEXT, whose default stores it.
bool set_window_text(WindowId window, const std::wstring& text);
std::wstring get_window_text(WindowId window);

// The procedure slot that subclassing swaps. `set_window_proc` returns the previous procedure.
WindowProc get_window_proc(WindowId window);
WindowProc set_window_proc(WindowId window, WindowProc procedure);
LResult call_window_proc(const WindowProc& procedure, WindowId window, uint32_t message, WParam wparam,
                         LParam lparam);
// What a window does with a message its procedure leaves alone: WM_CLOSE destroys, WM_PAINT validates,
// WM_ACTIVATE (active) focuses the window unless the focus is already inside it, WM_SETTEXT,
// WM_GETTEXT and WM_GETTEXTLENGTH use the stored title; everything else answers 0.
LResult default_window_proc(WindowId window, uint32_t message, WParam wparam, LParam lparam);

// A pointer-sized value for the window's owner to keep with it.
intptr_t get_window_data(WindowId window);
intptr_t set_window_data(WindowId window, intptr_t data);

// Geometry.
Rect get_window_rect(WindowId window);  // in screen coordinates
Rect get_client_rect(WindowId window);  // (0, 0, width, height)
// Moves and sizes a window (`rect` as in CreateParams). Sends WM_SIZE; a new size invalidates it all.
bool move_window(WindowId window, const Rect& rect);
Point client_to_screen(WindowId window, Point point);
Point screen_to_client(WindowId window, Point point);
// The deepest visible window under a screen point, or kNoWindow.
WindowId window_from_point(Point screen_point);

// The device screen and the part of it that top-level windows get by default.
Size get_screen_size();
void set_screen_size(Size size);
Rect get_work_area();

enum class ShowCommand { Hide, Show, ShowNormal, ShowNoActivate };
// Returns whether the window was visible before.
bool show_window(WindowId window, ShowCommand command);
bool is_window_visible(WindowId window);  // the window and all its ancestors are visible
// Sends WM_ENABLE when the state changes. Returns whether the window was enabled before.
bool enable_window(WindowId window, bool enable);
bool is_window_enabled(WindowId window);

bool set_foreground_window(WindowId window);  // activates the window's top-level window
WindowId get_foreground_window();

WindowId set_focus(WindowId window);  // returns the previous focus window
WindowId get_focus();

WindowId set_capture(WindowId window);  // returns the previous holder
bool release_capture();
WindowId get_capture();

// The state of a key as of the last input message the calling thread retrieved.
bool is_key_down(uint32_t virtual_key);

}  // namespace device
