#pragma once
// Screenshots: a window surface, or the device screen's frame, written as a PNG file for tests and for
// people to look at.
#include <string>

#include "device/window/window_surface.h"

namespace device {

// False (and logged) when the surface is empty or the file cannot be written.
bool save_surface_png(const WindowSurface& surface, const std::string& path);

}  // namespace device
