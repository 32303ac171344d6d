#pragma once
// The size of the device screen for this run: TAMBERLIVOXEN_SCREEN=WxH (for example "240x320"), so the
// program's own command line stays as it is; 480 x 640 when unset or not two numbers from 64 to 4096.
#include <string_view>

#include "device/base/geometry.h"

namespace device {

constexpr Size kDefaultScreenSize{480, 640};

// A text that is not a size is said on standard error, once per call.
Size configured_screen_size();
// The same rule for a given text.
Size parse_screen_size(std::string_view text);

}  // namespace device
