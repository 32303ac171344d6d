#pragma once
// Window message numbers, at the handheld's values, and how their parameters are packed.
// This is the one table of them: code above the device layer names messages only through it.
//
// Packing: a point or a size travels in an LParam as two signed 16-bit words, x (or width) in the low
// word and y (or height) in the high word; unpack with `point_from_lparam`, which sign-extends, so a pen
// held with capture outside the window gives negative coordinates.
#include <cstdint>

#include "device/base/geometry.h"
#include "device/base/window_id.h"

namespace device {

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// clang-format off
constexpr uint32_t WM_NULL            = 0x0000;
constexpr uint32_t WM_CREATE          = 0x0001;  // lParam: the CreateParams being built
constexpr uint32_t WM_DESTROY         = 0x0002;
constexpr uint32_t WM_MOVE            = 0x0003;
constexpr uint32_t WM_SIZE            = 0x0005;  // wParam 0, lParam = width, height
constexpr uint32_t WM_ACTIVATE        = 0x0006;  // wParam = WA_*, lParam = the other window's id
constexpr uint32_t WM_SETFOCUS        = 0x0007;  // wParam = the window that lost the focus
constexpr uint32_t WM_KILLFOCUS       = 0x0008;  // wParam = the window that gets the focus
constexpr uint32_t WM_ENABLE          = 0x000A;  // wParam = 1 enabled, 0 disabled
constexpr uint32_t WM_SETTEXT         = 0x000C;  // lParam = const wchar_t* (terminated)
constexpr uint32_t WM_GETTEXT         = 0x000D;  // wParam = buffer size in characters, lParam = wchar_t*
constexpr uint32_t WM_GETTEXTLENGTH   = 0x000E;
constexpr uint32_t WM_PAINT           = 0x000F;
constexpr uint32_t WM_CLOSE           = 0x0010;
constexpr uint32_t WM_QUIT            = 0x0012;  // wParam = exit code
constexpr uint32_t WM_ERASEBKGND      = 0x0014;
constexpr uint32_t WM_SHOWWINDOW      = 0x0018;  // wParam = 1 shown, 0 hidden
constexpr uint32_t WM_WININICHANGE    = 0x001A;
constexpr uint32_t WM_COPYDATA        = 0x004A;  // wParam = sender window, lParam = const CopyData*
constexpr uint32_t WM_KEYDOWN         = 0x0100;  // wParam = virtual key, lParam bit 30 = repeat
constexpr uint32_t WM_KEYUP           = 0x0101;
constexpr uint32_t WM_CHAR            = 0x0102;  // wParam = the character (UTF-16 unit or code point)
constexpr uint32_t WM_SYSKEYDOWN      = 0x0104;
constexpr uint32_t WM_SYSKEYUP        = 0x0105;
constexpr uint32_t WM_SYSCHAR         = 0x0106;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_COMMAND         = 0x0111;
constexpr uint32_t WM_TIMER           = 0x0113;  // wParam = timer id
constexpr uint32_t WM_INITMENUPOPUP   = 0x0117;
constexpr uint32_t WM_MOUSEMOVE       = 0x0200;  // lParam = client point, wParam = MK_* buttons
constexpr uint32_t WM_LBUTTONDOWN     = 0x0201;
constexpr uint32_t WM_LBUTTONUP       = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK   = 0x0203;
constexpr uint32_t WM_MOUSEWHEEL      = 0x020A;  // wParam high word = signed delta, lParam = screen point
constexpr uint32_t WM_CAPTURECHANGED  = 0x0215;  // lParam = the window that takes the capture (0: none)
constexpr uint32_t WM_CUT             = 0x0300;  // edit windows: the selection to the clipboard, then deleted
constexpr uint32_t WM_COPY            = 0x0301;
constexpr uint32_t WM_PASTE           = 0x0302;
constexpr uint32_t WM_CLEAR           = 0x0303;  // the selection deleted
constexpr uint32_t WM_HOTKEY          = 0x0312;
constexpr uint32_t WM_USER            = 0x0400;

// Edit windows (device/widgets/edit_window.h).
constexpr uint32_t EM_GETSEL          = 0x00B0;  // answers start | end << 16; wParam, lParam: uint32_t* or 0
constexpr uint32_t EM_SETSEL          = 0x00B1;  // wParam = anchor (-1: none), lParam = caret (-1: the end)
constexpr uint32_t EM_SETPASSWORDCHAR = 0x00CC;  // wParam = the character shown for each one (0: none)
constexpr uint32_t EM_SETREADONLY     = 0x00CF;  // wParam = 1 read-only, 0 editable
constexpr uint32_t EM_GETPASSWORDCHAR = 0x00D2;
constexpr uint32_t EM_GETINPUTMODE    = 0x00DD;
constexpr uint32_t EM_SETINPUTMODE    = 0x00DE;  // wParam 0, lParam = EIM_TEXT or EIM_NUMBERS
// A notification in the high word of WM_COMMAND's wParam, lParam = the edit window: its text changed.
constexpr uint32_t EN_CHANGE          = 0x0300;
// Input modes of an edit window: the keypad types letters, or digits only.
constexpr LParam EIM_NUMBERS          = 2;
constexpr LParam EIM_TEXT             = 3;

constexpr uint32_t MM_WOM_OPEN        = 0x03BB;
constexpr uint32_t MM_WOM_CLOSE       = 0x03BC;
constexpr uint32_t MM_WOM_DONE        = 0x03BD;
constexpr uint32_t MM_WIM_OPEN        = 0x03BE;
constexpr uint32_t MM_WIM_CLOSE       = 0x03BF;
constexpr uint32_t MM_WIM_DATA        = 0x03C0;

// WM_ACTIVATE wParam low word.
constexpr WParam WA_INACTIVE          = 0;
constexpr WParam WA_ACTIVE            = 1;
constexpr WParam WA_CLICKACTIVE       = 2;

// One notch of the wheel in WM_MOUSEWHEEL's delta; positive is away from the user.
constexpr int WHEEL_DELTA             = 120;

// Mouse-button state in wParam of pen messages.
constexpr WParam MK_LBUTTON           = 0x0001;
// clang-format on

// The data of WM_COPYDATA; `bytes` stays valid only during the send.
struct CopyData {
    uintptr_t data = 0;
    uint32_t size = 0;  // in bytes
    const void* bytes = nullptr;
};

constexpr LParam make_lparam(int low, int high) {
    return static_cast<LParam>(static_cast<uint32_t>(low & 0xFFFF) |
                               (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr int signed_low_word(intptr_t value) {
    return static_cast<int16_t>(value & 0xFFFF);
}
constexpr int signed_high_word(intptr_t value) {
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}
constexpr unsigned low_word(uintptr_t value) {
    return static_cast<unsigned>(value & 0xFFFF);
}
constexpr unsigned high_word(uintptr_t value) {
    return static_cast<unsigned>((value >> 16) & 0xFFFF);
}

constexpr LParam point_to_lparam(Point p) {
    return make_lparam(p.x, p.y);
}
constexpr Point point_from_lparam(LParam l) {
    return {signed_low_word(l), signed_high_word(l)};
}

// Window ids travel in message parameters as their numbers.
constexpr LParam window_to_param(WindowId id) {
    return static_cast<LParam>(id.value);
}
constexpr WindowId window_from_param(intptr_t value) {
    return WindowId{static_cast<uint32_t>(value)};
}

}  // namespace device
