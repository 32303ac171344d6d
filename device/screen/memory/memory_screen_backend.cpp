#include "device/screen/memory/memory_screen_backend.h"

#include <algorithm>

#include "device/window/input.h"

namespace device {

void MemoryScreenBackend::present(const WindowSurface& frame, const Rect& region) {
    const Rect r = region.intersect(Rect{0, 0, m_shown.width(), m_shown.height()});
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = frame.scanline(y);
        if (from != nullptr) {
            std::copy(from + r.left, from + r.right, m_shown.scanline(y) + r.left);
        }
    }
    ++m_presents;
}

void MemoryScreenBackend::pen_down(Point p) {
    deliver_pen(PenAction::Down, p);
}
void MemoryScreenBackend::pen_move(Point p) {
    deliver_pen(PenAction::Move, p);
}
void MemoryScreenBackend::pen_up(Point p) {
    deliver_pen(PenAction::Up, p);
}

void MemoryScreenBackend::wheel(Point p, int notches) {
    deliver_wheel(p, notches);
}

void MemoryScreenBackend::tap(Point p) {
    pen_down(p);
    pen_up(p);
}

void MemoryScreenBackend::key_down(uint32_t virtual_key, uint32_t character) {
    deliver_key(KeyAction::Down, virtual_key, character);
}

void MemoryScreenBackend::key_up(uint32_t virtual_key) {
    deliver_key(KeyAction::Up, virtual_key, 0);
}

void MemoryScreenBackend::type_character(uint32_t character) {
    deliver_character(character);
}

void MemoryScreenBackend::key(uint32_t virtual_key, uint32_t character) {
    key_down(virtual_key, character);
    key_up(virtual_key);
}

}  // namespace device
