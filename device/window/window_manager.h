#pragma once
// Private to device/window: the state behind window.h, message_queue.h, paint.h and input.h.
//
// One mutex guards every window record and every queue. Window procedures are always called with it
// released, so a procedure may call back into the window system, nest loops and send to other threads.
// Each queue has its own condition variable that its thread sleeps on.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/window/message.h"
#include "device/window/message_queue.h"
#include "device/window/window.h"
#include "device/window/window_surface.h"

namespace device::detail {

struct ThreadQueue;

// A send to another thread's window, waiting to be answered.
struct SentMessage {
    WindowId window;
    uint32_t message = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    LResult result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct TimerRecord {
    WindowId window;
    uintptr_t id = 0;
    uint64_t period_ms = 0;
    uint64_t due_ms = 0;  // on the Clock's 64-bit scale
};

// A hardware button taken over as a hot key by one window.
struct HotKeyRecord {
    WindowId window;
    int id = 0;
};

// A key the shell takes for one of its windows while the window it serves is in front.
struct ShellKeyRecord {
    WindowId window;
    uint32_t virtual_key = 0;
    WindowId served;
};

struct ThreadQueue {
    QueueId id = 0;
    std::thread::id thread;
    bool alive = true;
    std::condition_variable wake;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<Message> posted;
    std::deque<Message> input;
    std::vector<TimerRecord> timers;
    bool quit = false;
    int exit_code = 0;
    std::set<uint32_t> keys_down;
};

struct WindowRecord {
    WindowId id;
    std::string class_name;
    uint32_t class_style = 0;
    std::wstring title;
    uint32_t style = 0;
    uint32_t ex_style = 0;
    WindowId parent;                 // set for WS_CHILD windows
    WindowId owner;                  // set for top-level windows with an owner
    std::vector<WindowId> children;  // bottom first, so the last is on top
    Rect rect;                       // parent client coordinates (screen for top-level windows)
    bool visible = false;
    bool enabled = true;
    bool message_only = false;
    bool destroying = false;
    bool shown_once = false;  // the first show sends WM_SIZE once more, after activation
    WindowProc procedure;
    intptr_t data = 0;
    std::shared_ptr<ThreadQueue> queue;
    Rect update;  // client coordinates
    bool erase = false;
    std::shared_ptr<WindowSurface> surface;  // top-level windows only, made on first use
};

// The pen as the window system sees it: whether it touches the screen, and its last press, for
// double-click detection. (Which window holds it is `WindowManager::m_capture`.)
struct PenRecord {
    bool down = false;
    WindowId last_down_window;
    Point last_down_point;
    uint64_t last_down_ms = 0;
    bool last_down_was_double = false;
};

// A message filter of get and peek.
struct Filter {
    WindowId window;
    uint32_t first = 0;
    uint32_t last = 0;
};

using Lock = std::unique_lock<std::mutex>;

// The part of the screen between the shell's title strip and its menu bar.
Rect default_work_area(Size screen);

class WindowManager;
// The deepest visible window under a screen point; lock held.
WindowId hit_test(WindowManager& wm, Point p);

class WindowManager {
  public:
    static WindowManager& the();

    std::mutex m_mutex;

    // --- records (window_manager.cpp)
    WindowRecord* find(WindowId id);
    std::shared_ptr<ThreadQueue> current_queue(Lock& lock);
    bool owned_by_caller(const WindowRecord& w) const;
    bool is_descendant(WindowId ancestor, WindowId id);
    WindowId top_level_of(WindowId id);
    Rect screen_rect(WindowId id);
    bool visible_chain(WindowId id);
    bool enabled_chain(WindowId id);
    void retire_queue(const std::shared_ptr<ThreadQueue>& queue);
    LResult call(WindowId window, uint32_t message, WParam wparam, LParam lparam);  // lock not held
    LResult send(WindowId window, uint32_t message, WParam wparam, LParam lparam);  // lock not held
    bool post(WindowId window, const Message& message, Lock& lock);

    // --- queue (window_manager_queue.cpp); lock held on entry and exit, released around procedures
    bool retrieve(ThreadQueue& queue, const Filter& filter, PeekMode mode, Message& out, Lock& lock);
    void answer_sends(ThreadQueue& queue, Lock& lock);
    void wait(ThreadQueue& queue, const Filter& filter, Lock& lock);
    bool matches(const Filter& filter, WindowId window, uint32_t message);

    // Tells the screen that a box of it (screen coordinates) shows something else now; lock not held.
    void damage(const Rect& screen_box);
    // The screen box a window covers while shown (empty when it is not), lock held.
    Rect shown_box(WindowId id);
    void damage_window(WindowId id);  // its shown box; lock not held

    // --- activation, focus, capture (window_manager_focus.cpp); lock not held
    void activate(WindowId top, WParam how);
    void activate_next_after(WindowId leaving);
    void drop_focus_inside(WindowId window);
    void drop_capture_inside(WindowId window);
    void raise(WindowId top, Lock& lock);

    std::unordered_map<WindowId, WindowRecord> m_windows;
    std::map<std::string, WindowClass> m_classes;
    std::map<QueueId, std::shared_ptr<ThreadQueue>> m_queues;
    std::vector<WindowId> m_z_order;  // shown-able top-level windows, front first
    uint32_t m_next_window = 1;
    QueueId m_next_queue = 1;
    WindowId m_active;
    WindowId m_focus;
    WindowId m_capture;
    Size m_screen{480, 640};
    std::function<void(const Rect&)> m_damage_listener;

    PenRecord m_pen;
    std::set<uint32_t> m_keys_held;  // keys the backend reports down, for the repeat bit

    // Hardware buttons (hot_keys.cpp): taken ones by virtual key, and those the shell holds.
    std::map<uint32_t, HotKeyRecord> m_hot_keys;
    std::set<uint32_t> m_shell_buttons{0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
    std::set<uint32_t> m_buttons{0xC1, 0xC2, 0xC3, 0xC4, 0xC5};  // every button the device has
    bool m_unregister_func1 = true;
    uint64_t m_shell_button_presses = 0;
    std::vector<ShellKeyRecord> m_shell_keys;  // the latest first
    // Display power (display_power.cpp).
    bool m_display_on = true;
    bool m_display_escapes = true;
    // Hot keys of a window being destroyed go back to the shell; lock held.
    void drop_hot_keys_of(WindowId window);

  private:
    WindowManager();
};

// A hardware button press or release: posts WM_HOTKEY to the window that took the button, or lets the
// shell use a button it holds. True when the key went so and is no key message; lock held.
bool route_hardware_button(WindowManager& wm, bool down, uint32_t virtual_key, Lock& lock);
// A soft key or Back press or release: posts WM_HOTKEY to the shell window that holds the key for the
// active window. True when the key went so; lock held.
bool route_shell_key(WindowManager& wm, bool down, uint32_t virtual_key, Lock& lock);

}  // namespace device::detail
