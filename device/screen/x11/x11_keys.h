#pragma once
// How the keys of an X11 keyboard become the device's virtual keys (0 for keys the device has not).
// The hardware buttons of the case (VK_APP1 ... VK_APP5) are F5 ... F9.
#include <cstdint>

namespace device {

uint32_t virtual_key_from_keysym(unsigned long keysym);

}  // namespace device
