#pragma once
// The one clock of the device layer: window timers, the tick count, tap-and-hold and sound pacing all read
// it, and nothing in the layer reads the system clock behind its back.
//
// Real mode follows CLOCK_MONOTONIC. Manual mode (tests) stands still until a test advances it; every
// advance tells the registered listeners, so a thread waiting for a timer can wake and look again.
// The 32-bit tick count of the handheld wraps after 49.7 days; `set_tick_offset` lets a test put the
// wrap a moment ahead. Safe to call from any thread.
#include <cstdint>
#include <functional>

namespace device {

class Clock {
  public:
    // Milliseconds on a 64-bit monotonic scale that never wraps.
    static uint64_t now_ms();
    // The handheld's millisecond tick: the low 32 bits of now_ms() plus the tick offset.
    static uint32_t tick_count();
    static void set_tick_offset(uint32_t offset);

    // Switches to a manual clock standing at `start_ms`, or back to the real one.
    static void use_manual(uint64_t start_ms = 0);
    static void use_real();
    static bool is_manual();
    // Moves the manual clock forward (ignored in real mode) and then calls every listener.
    static void advance(uint64_t ms);

    // Listeners hear of every manual advance, on the advancing thread. Returns an id for removal.
    static int add_advance_listener(std::function<void()> listener);
    static void remove_advance_listener(int id);
};

}  // namespace device
