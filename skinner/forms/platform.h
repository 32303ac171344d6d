#pragma once
// The platform this build runs as, the screen and the part of it forms are placed in.
//
// `is_smartphone` and `has_soft_keys` follow the platform the device layer chose for the run
// (device/base/platform.h): a Pocket PC answers false to both, a Pocket PC with soft keys true to the
// second, a Smartphone true to both (its menu bar is always two soft keys). The answer is fixed at the
// first question; `set_platform_for_tests` chooses it before anything asked.
#include "skinner/draw/point.h"

namespace skinner {

bool is_smartphone();
bool has_soft_keys();
// Only before the first question of the run; false (and nothing changes) afterwards.
bool set_platform_for_tests(bool smartphone, bool soft_keys);

// The screen's size in pixels.
Point get_screen_size();
// The form area: Pocket PC keeps a margin of 26 pixels (52 on 480- or 640-wide screens) at the top for
// the title strip and one at the bottom for the menu bar; with `use_input_panel` and the panel shown it
// ends where the panel begins. Smartphone keeps its own margins by width.
void get_workarea(Point& origin, Point& size, bool use_input_panel);
// The margin the work area keeps at the top and at the bottom of a screen of that width.
int workarea_margin(int screen_width, bool smartphone);

}  // namespace skinner
