/*
 * Tells which kind of device the program runs on and which part of the screen a form may use. The
 * answers rest on one process-wide set of flags that is frozen by the first question.
 * get_workarea() asks too, so set_platform_for_tests() has to come before any of these calls.
 */
#include "skinner/platform.h"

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
    // Refused once a flag has been read, so code that acted on an answer never sees it change.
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

void get_workarea(Point& origin, Point& size, bool use_input_panel) {
    const Point screen = get_screen_size();
    if (is_smartphone()) {
        int m = 0;
        switch (screen.x) {
            case 176:
                m = 20;
                break;
            case 240:
                m = 27;
                break;
            case 352:
                m = 40;
                break;
            case 480:
                m = 54;
                break;
            // A width not listed keeps m at 0, and the work area is the whole screen.
            default:
                break;
        }
        origin = {0, m};
        // A screen of 240 by 320 has m = 27, which leaves a height of 320 - 54 = 266.
        size = {screen.x, screen.y - 2 * m};
        return;
    }
    const int m = screen.x == 480 || screen.x == 640 ? 52 : 26;
    origin = {0, m};
    device::SipInfo sip;
    if (use_input_panel && device::get_sip_info(sip) && (sip.flags & device::SIPF_ON)) {
        // The visible desktop already ends above the input panel, so m comes off only once: a
        // bottom of 214 with m = 26 gives a height of 188.
        size = {sip.visible_desktop.right - 0, sip.visible_desktop.bottom - m};
        return;
    }
    size = {screen.x, screen.y - 2 * m};
}

}  // namespace skinner
