/*
 * Turns window messages into switching of the display. Presses and taps restart a clock and light
 * the display; a timer message compares that clock with the interval and darkens it. A press that
 * finds the display dark records what must follow it (release, key, notice), and later messages
 * that match this record are swallowed. PowerManager picks the implementation once, at
 * construction, and forwards to it.
 */
#include "skinner/forms/power_manager.h"

#include <string>

#include "device/window/display_power.h"
#include "device/window/messages.h"
#include "device/window/window.h"
#include "foundation/log.h"
#include "skinner/forms/form.h"
#include "skinner/forms/form_impl.h"
#include "skinner/forms/platform.h"

namespace skinner {

namespace {

void log_text(const std::wstring& text) {
    os::log().write(text.data(), text.data() + text.size());
}

constexpr double kTimerSeconds = 1.0;

}  // namespace

// Without a form there is neither a subclassed window nor a timer, so m_timer_id stays 0 and the
// destructor stops nothing.
PowerManagerImplPocket::PowerManagerImplPocket(Form* form) : PowerManagerImpl(form) {
    m_clock.restart();
    if (form != nullptr) {
        subclass(form->get_window());
        m_timer_id = form->start_timer(kTimerSeconds);
    }
}

PowerManagerImplPocket::~PowerManagerImplPocket() {
    if (m_form != nullptr && m_timer_id != 0) {
        m_form->stop_timer(m_timer_id);
    }
}

void PowerManagerImplPocket::set_display_on(bool on) {
    if (!device::display_power_escapes_supported()) {
        return;
    }
    device::set_display_power(on);
    if (on) {
        m_clock.restart();
    }
}

bool PowerManagerImplPocket::is_display_on() {
    return device::is_display_power_on();
}

device::LResult PowerManagerImplPocket::handle_message(uint32_t message, device::WParam wparam,
                                                       device::LParam /*lparam*/, bool* call_default) {
    switch (message) {
        case device::WM_KEYDOWN:
        case device::WM_LBUTTONDOWN: {
            log_text(L"PowerManagerImpl interesting message\n");
            // Read before the display is switched on; afterwards a waking press could not be told
            // from an ordinary one.
            const bool was_dark = !is_display_on();
            set_display_on(true);
            // set_display_on restarts the clock too, but returns early where the power escapes are
            // not supported.
            m_clock.restart();
            if (was_dark) {
                // A waking press of key 0x41 leaves WM_KEYUP, 0x41 and an expected notice here; a
                // tap leaves WM_LBUTTONUP, 0 and no notice.
                m_swallow_release = message == device::WM_KEYDOWN ? device::WM_KEYUP : device::WM_LBUTTONUP;
                m_swallow_key = message == device::WM_KEYDOWN ? static_cast<uint32_t>(wparam) : 0;
                m_swallow_key_notice = message == device::WM_KEYDOWN;
                *call_default = false;
                swallow_message();
            }
            break;
        }
        case WM_USER_KEY:
            // The message loop hands the form a key press again as this notice, right after it.
            if (m_swallow_key_notice && static_cast<uint32_t>(wparam) == m_swallow_key) {
                // Cleared at the first match, so a later press of the same key gets its notice
                // through.
                m_swallow_key_notice = false;
                *call_default = false;
                swallow_message();
            }
            break;
        case device::WM_CHAR:
            // Holds until the matching WM_KEYUP clears m_swallow_release, so repeated characters
            // of a held key are swallowed as well.
            if (m_swallow_release == device::WM_KEYUP) {
                *call_default = false;  // typed by the waking key
                swallow_message();
            }
            break;
        case device::WM_KEYUP:
        case device::WM_LBUTTONUP:
            // A key release must match the waking key, as another key may come up first; a tap has
            // no key to compare.
            if (message == m_swallow_release &&
                (message == device::WM_LBUTTONUP || static_cast<uint32_t>(wparam) == m_swallow_key)) {
                m_swallow_release = 0;
                m_swallow_key = 0;
                *call_default = false;
                swallow_message();
            }
            break;
        case device::WM_TIMER:
            // With an interval of 30 the display goes off at the first tick that finds more than
            // 30 seconds elapsed, so up to about a second late.
            if (m_timer_id != 0 && wparam == static_cast<device::WParam>(m_timer_id) &&
                device::get_foreground_window() == get_window() && is_display_on() && m_interval != 0 &&
                m_clock.elapsed() > m_interval) {
                log_text(L"PowerManagerImpl time.elapsed() > interval\n");
                set_display_on(false);
            }
            break;
        default:
            break;
    }
    return 0;
}

PowerManager::PowerManager(Form* form) {
    if (is_smartphone()) {
        m_impl = std::make_unique<PowerManagerImpl>(form);
    } else {
        m_impl = std::make_unique<PowerManagerImplPocket>(form);
    }
}

PowerManager::~PowerManager() = default;

bool PowerManager::is_display_on() {
    return m_impl->is_display_on();
}

void PowerManager::set_interval(double seconds) {
    m_impl->set_interval(seconds);
}

void PowerManager::restart_inactivity_clock() {
    m_impl->restart_inactivity_clock();
}

}  // namespace skinner
