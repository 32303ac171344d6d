#pragma once
// The display's power state, as the display driver's power-management escapes reach it.
//
// While the display is off the device screen presents black (device/screen/screen.h), while windows keep
// painting into their surfaces and input keeps flowing to them; switching it on shows the whole screen
// again. Nothing here wakes the display by itself: whoever switched it off switches it on again (the
// skin engine's power manager does so at the next key or tap).
//
// `display_power_escapes_supported` answers whether the driver has the escapes at all (a device profile
// may lack them); without them the display is always on and `set_display_power` does nothing.
// Any thread may call these.

namespace device {

// The driver escapes, as the handheld numbers them.
constexpr int QUERYESCSUPPORT = 8;
constexpr int SETPOWERMANAGEMENT = 6147;
constexpr int GETPOWERMANAGEMENT = 6148;
constexpr unsigned VideoPowerOn = 1;
constexpr unsigned VideoPowerOff = 4;

bool display_power_escapes_supported();
// False when the escapes are not supported.
bool set_display_power(bool on);
// True when on, or when the escapes are not supported.
bool is_display_power_on();

// For tests and device profiles: whether the escapes exist; the display is on afterwards.
void reset_display_power(bool escapes_supported = true);

}  // namespace device
