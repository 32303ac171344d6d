#include "skinner/forms/platform.h"

#include "device/shell/shell.h"
#include "device/window/window.h"

namespace skinner {
namespace {

struct Flags {
    bool smartphone = false;
    bool soft_keys = false;
    bool fixed = false;
};

Flags& flags() {
    static Flags f;
    return f;
}

}  // namespace

bool is_smartphone() {
    flags().fixed = true;
    return flags().smartphone;
}

bool has_soft_keys() {
    flags().fixed = true;
    return flags().soft_keys;
}

bool set_platform_for_tests(bool smartphone, bool soft_keys) {
    if (flags().fixed) {
        return false;
    }
    flags().smartphone = smartphone;
    flags().soft_keys = soft_keys;
    return true;
}

Point get_screen_size() {
    const device::Size s = device::get_screen_size();
    return {s.width, s.height};
}

int workarea_margin(int screen_width, bool smartphone) {
    if (!smartphone) {
        return screen_width == 480 || screen_width == 640 ? 52 : 26;
    }
    switch (screen_width) {
        case 176:
            return 20;
        case 240:
            return 27;
        case 352:
            return 40;
        case 480:
            return 54;
        default:
            return 0;
    }
}

void get_workarea(Point& origin, Point& size, bool use_input_panel) {
    const Point screen = get_screen_size();
    const int m = workarea_margin(screen.x, is_smartphone());
    origin = {0, m};
    device::SipInfo sip;
    if (!is_smartphone() && use_input_panel && device::get_sip_info(sip) && (sip.flags & device::SIPF_ON)) {
        size = {sip.visible_desktop.right - 0, sip.visible_desktop.bottom - m};
        return;
    }
    size = {screen.x, screen.y - 2 * m};
}

}  // namespace skinner
