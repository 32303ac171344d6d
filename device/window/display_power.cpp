// Display power under the window system's lock; a change shows or hides the whole screen.
#include "device/window/display_power.h"

#include "device/window/window_manager.h"

namespace device {

using detail::WindowManager;

namespace {

// Takes m_mutex itself to copy the size and releases it before calling damage, so callers must
// have let go of the lock; a std::mutex cannot be locked twice by one thread.
void damage_screen(WindowManager& wm) {
    Size screen;
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        screen = wm.m_screen;
    }
    wm.damage(Rect{0, 0, screen.width, screen.height});
}

}  // namespace

bool display_power_escapes_supported() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    return wm.m_display_escapes;
}

bool set_display_power(bool on) {
    auto& wm = WindowManager::the();
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        if (!wm.m_display_escapes) {
            return false;
        }
        // Setting the state it already has succeeds without repainting the screen.
        if (wm.m_display_on == on) {
            return true;
        }
        wm.m_display_on = on;
    }
    damage_screen(wm);
    return true;
}

bool is_display_power_on() {
    auto& wm = WindowManager::the();
    std::lock_guard<std::mutex> guard(wm.m_mutex);
    // Without the escapes the stored flag is not consulted.
    return !wm.m_display_escapes || wm.m_display_on;
}

// Damages the whole screen even if nothing changed, unlike set_display_power.
void reset_display_power(bool escapes_supported) {
    auto& wm = WindowManager::the();
    {
        std::lock_guard<std::mutex> guard(wm.m_mutex);
        wm.m_display_escapes = escapes_supported;
        wm.m_display_on = true;
    }
    damage_screen(wm);
}

}  // namespace device
