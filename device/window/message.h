#pragma once
// One queued message and the window procedure that answers messages.
#include <cstdint>
#include <functional>

#include "device/base/geometry.h"
#include "device/base/window_id.h"
#include "device/window/messages.h"

namespace device {

struct Message {
    WindowId window;  // kNoWindow for a thread message (WM_QUIT, post_thread_message)
    uint32_t message = WM_NULL;
    WParam wparam = 0;
    LParam lparam = 0;
    uint32_t time = 0;  // tick count when the message was queued
    Point point;        // pen position in screen coordinates when the message was queued
    // The text typed with a key-down (0: none); `translate_message` turns it into WM_CHAR.
    uint32_t character = 0;
};

// A window procedure. It runs on the thread that created the window, never elsewhere.
using WindowProc = std::function<LResult(WindowId window, uint32_t message, WParam wparam, LParam lparam)>;

}  // namespace device
