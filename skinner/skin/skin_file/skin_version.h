#pragma once
// The version test of a skin header: does this skin suit the platform, the program and the screen?
// The same matching loop picks the exact-fit scale when a skin is loaded.
#include <string>
#include <string_view>

#include "skinner/skin/skin_file/skin_archive.h"
#include "skinner/skin/skin_file/skin_format.h"

namespace skinner {

// Empty Devices admits every platform; otherwise "P" must appear for Pocket PC, "S" for Smartphone.
bool devices_admit_platform(std::u16string_view devices, bool smartphone);

// The first k = 1..4 (outer) and resolution entry (inner) with screen = k x entry; 0 when none.
int exact_fit_scale(const SkinHeader& header, ScreenSize screen);

// Platform, then the exact name when one is expected, then the screen: (0, 0), an exact fit, or a first
// resolution entry of (0, 0). `exact_scale` (optional) receives the exact-fit scale or 0.
bool skin_version_test(const SkinHeader& header, std::u16string_view expected_name, ScreenSize screen,
                       bool smartphone, int* exact_scale);

// Wide text of the program as UTF-16 code units, and back.
std::u16string to_skin_name(std::wstring_view text);
std::wstring from_skin_name(std::u16string_view text);

}  // namespace skinner
