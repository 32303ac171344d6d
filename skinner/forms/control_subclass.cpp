/*
 * Keeps one map entry for each hooked window, holding the procedure the window had before and its
 * hooks. The entry is made by the first attachment and erased with the last detachment, which also
 * restores the procedure. In between, the shared procedure offers messages to the hooks and calls
 * the saved procedure if none consumed them. The map and the serial counter have no lock.
 */
#include "skinner/forms/control_subclass.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "device/window/window.h"

namespace skinner {

namespace {

// Set by swallow_message for the hook being called on this thread.
thread_local bool* t_swallowed = nullptr;

// Equality covers the serial as well as the pointer. An object that detaches and attaches again
// during a message gets a new serial, so its old copy in the walk no longer matches and is
// skipped.
struct Hook {
    ControlSubclass* object = nullptr;
    uint64_t serial = 0;
    friend bool operator==(const Hook&, const Hook&) = default;
};

struct HookedWindow {
    device::WindowProc previous;
    std::vector<Hook> hooks;  // in attach order
};

std::map<device::WindowId, HookedWindow>& hook_map() {
    static std::map<device::WindowId, HookedWindow> map;
    return map;
}

uint64_t g_next_serial = 1;

bool still_attached(device::WindowId window, const Hook& hook) {
    auto it = hook_map().find(window);
    return it != hook_map().end() &&
           std::find(it->second.hooks.begin(), it->second.hooks.end(), hook) != it->second.hooks.end();
}

}  // namespace

ControlSubclass::~ControlSubclass() {
    unsubclass();
}

device::LResult ControlSubclass::handle_message(uint32_t, device::WParam, device::LParam, bool*) {
    return 0;
}

void ControlSubclass::subclass(device::WindowId window) {
    // Detaching comes before the window is checked, so a call with a window that does not exist
    // leaves the object detached.
    unsubclass();
    if (!device::is_window(window)) {
        return;
    }
    auto& map = hook_map();
    auto it = map.find(window);
    if (it == map.end()) {
        HookedWindow hooked;
        hooked.previous = device::set_window_proc(window, &ControlSubclass::shared_procedure);
        it = map.emplace(window, std::move(hooked)).first;
    }
    m_window = window;
    m_serial = g_next_serial++;
    it->second.hooks.push_back({this, m_serial});
}

void ControlSubclass::unsubclass() {
    if (!m_window) {
        return;
    }
    auto& map = hook_map();
    auto it = map.find(m_window);
    if (it != map.end()) {
        std::erase(it->second.hooks, Hook{this, m_serial});
        if (it->second.hooks.empty()) {
            device::set_window_proc(m_window, std::move(it->second.previous));
            map.erase(it);
        }
    }
    m_window = {};
    m_serial = 0;
}

void ControlSubclass::swallow_message() {
    if (t_swallowed != nullptr) {
        *t_swallowed = true;
    }
}

device::LResult ControlSubclass::shared_procedure(device::WindowId window, uint32_t message,
                                                  device::WParam wparam, device::LParam lparam) {
    auto it = hook_map().find(window);
    if (it == hook_map().end()) {
        return 0;
    }
    // Copied because a handler may detach the last hook, which erases the map entry and makes the
    // iterator invalid.
    const device::WindowProc previous = it->second.previous;
    // Hooks attach and detach inside handle_message (a skin or language change rebuilds the form's
    // controls), so walk a copy and call only those still attached.
    const std::vector<Hook> snapshot = it->second.hooks;
    bool consumed = false;
    device::LResult answer = 0;
    for (auto hook = snapshot.rbegin(); hook != snapshot.rend(); ++hook) {
        if (!still_attached(window, *hook)) {
            continue;
        }
        bool call_default = true;
        bool swallowed = false;
        bool* const outer = std::exchange(t_swallowed, &swallowed);  // messages nest
        const device::LResult result = hook->object->handle_message(message, wparam, lparam, &call_default);
        t_swallowed = outer;
        // The walk goes on after a hook clears the flag. With A attached before B and both
        // consuming, B runs first and A's result then replaces B's.
        if (!call_default || swallowed) {
            consumed = true;
            answer = result;
        }
        if (swallowed) {
            break;
        }
    }
    // Detaching waits until the walk is over, so hooks still see this message. Each round looks
    // the window up again, because unsubclass shrinks the list and erases the entry with the last
    // hook.
    if (message == device::WM_DESTROY) {
        auto hooked = hook_map().find(window);
        while (hooked != hook_map().end() && !hooked->second.hooks.empty()) {
            hooked->second.hooks.back().object->unsubclass();
            hooked = hook_map().find(window);
        }
    }
    if (consumed) {
        return answer;
    }
    return device::call_window_proc(previous, window, message, wparam, lparam);
}

}  // namespace skinner
