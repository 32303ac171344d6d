#pragma once
// Virtual-key codes at the handheld's values; letters and digits are their ASCII upper-case codes.
#include <cstdint>

namespace device {

// clang-format off
constexpr uint32_t VK_BACK     = 0x08;
constexpr uint32_t VK_TAB      = 0x09;
constexpr uint32_t VK_RETURN   = 0x0D;
constexpr uint32_t VK_SHIFT    = 0x10;
constexpr uint32_t VK_CONTROL  = 0x11;
constexpr uint32_t VK_MENU     = 0x12;  // Alt
constexpr uint32_t VK_ESCAPE   = 0x1B;
constexpr uint32_t VK_SPACE    = 0x20;
constexpr uint32_t VK_PRIOR    = 0x21;
constexpr uint32_t VK_NEXT     = 0x22;
constexpr uint32_t VK_END      = 0x23;
constexpr uint32_t VK_HOME     = 0x24;
constexpr uint32_t VK_LEFT     = 0x25;
constexpr uint32_t VK_UP       = 0x26;
constexpr uint32_t VK_RIGHT    = 0x27;
constexpr uint32_t VK_DOWN     = 0x28;
constexpr uint32_t VK_INSERT   = 0x2D;
constexpr uint32_t VK_DELETE   = 0x2E;
constexpr uint32_t VK_APPS     = 0x5D;
// The two soft keys under the screen (a desktop keyboard's F1 and F2); the Back key is VK_ESCAPE.
constexpr uint32_t VK_F1       = 0x70;
constexpr uint32_t VK_F2       = 0x71;
// The buttons on the case: four application buttons and the record button.
constexpr uint32_t VK_APP1     = 0xC1;
constexpr uint32_t VK_APP5     = 0xC5;
// clang-format on

}  // namespace device
