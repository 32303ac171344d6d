/*
 * Answers the forms' platform and screen questions by asking the device layer again at each call;
 * nothing is cached here.
 */
#include "skinner/forms/platform.h"

#include "device/base/platform.h"
#include "device/shell/shell.h"
#include "device/window/window.h"

namespace skinner {
bool is_smartphone() {
    return device::get_platform() == device::Platform::Smartphone;
}

bool has_soft_keys() {
    return device::get_platform() != device::Platform::PocketPc;
}

bool set_platform_for_tests(bool smartphone, bool soft_keys) {
    // The smartphone flag wins: when it is set, soft_keys is not looked at.
    return device::choose_platform(smartphone  ? device::Platform::Smartphone
                                   : soft_keys ? device::Platform::PocketPcSoftKeys
                                               : device::Platform::PocketPc);
}

Point get_screen_size() {
    const device::Size s = device::get_screen_size();
    return {s.width, s.height};
}

int workarea_margin(int screen_width, bool smartphone) {
    return device::workarea_margin(screen_width,
                                   smartphone ? device::Platform::Smartphone : device::Platform::PocketPc);
}

void get_workarea(Point& origin, Point& size, bool use_input_panel) {
    const Point screen = get_screen_size();
    const int m = workarea_margin(screen.x, is_smartphone());
    origin = {0, m};
    device::SipInfo sip;
    // The flags are read just when get_sip_info has succeeded in filling sip.
    if (!is_smartphone() && use_input_panel && device::get_sip_info(sip) && (sip.flags & device::SIPF_ON)) {
        // The panel's edge stands in for the bottom margin, so m is taken off once: a bottom of
        // 240 with m 26 gives a height of 214.
        size = {sip.visible_desktop.right - 0, sip.visible_desktop.bottom - m};
        return;
    }
    // Both margins come off: a height of 320 with m 26 leaves 268.
    size = {screen.x, screen.y - 2 * m};
}

}  // namespace skinner
