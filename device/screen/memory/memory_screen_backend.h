#pragma once
// The headless device screen: frames are kept in memory for tests to read, and tests inject input as the
// user would give it (pen at screen points, keys with the character they type). The input goes through
// the same rules as the X11 backend's (device/screen/raw_input.h).
#include <cstdint>

#include "device/base/geometry.h"
#include "device/screen/screen_backend.h"
#include "device/window/window_surface.h"

namespace device {

class MemoryScreenBackend : public ScreenBackend {
  public:
    explicit MemoryScreenBackend(Size size = {480, 640}) : m_size(size) { m_shown.resize(size); }

    Size size() const override { return m_size; }
    // The last presented frame, and how many presents there were.
    const WindowSurface& shown() const { return m_shown; }
    uint32_t pixel(int x, int y) const { return m_shown.pixel(x, y); }
    int present_count() const { return m_presents; }

    // Input, delivered at once to the window system (any thread).
    static void pen_down(Point p);
    static void pen_move(Point p);
    static void pen_up(Point p);
    static void tap(Point p);  // down and up at one point
    static void key_down(uint32_t virtual_key, uint32_t character = 0);
    static void key_up(uint32_t virtual_key);
    static void key(uint32_t virtual_key, uint32_t character = 0);  // down and up
    static void type_character(uint32_t character);                 // without a key
    static void secondary_tap(Point p);  // the right mouse button: a tap-and-hold at once
    static void wheel(Point p, int notches);
    static void request_close();  // the window's close box

  private:
    void present(const WindowSurface& frame, const Rect& region) override;

    Size m_size;
    WindowSurface m_shown;
    int m_presents = 0;
};

}  // namespace device
