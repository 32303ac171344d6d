/*
 * Copies presented pixels into a buffer of its own and turns simulated pen, key, wheel and close
 * calls into raw input events. The input calls hand their events straight to `deliver_raw_input`
 * on the caller's thread and touch no member, so they need no instance. Compound gestures send a
 * press and then its release.
 */
#include "device/screen/memory/memory_screen_backend.h"

#include <algorithm>

#include "device/screen/raw_input.h"

namespace device {

void MemoryScreenBackend::present(const WindowSurface& frame, const Rect& region) {
    // Clipping to the stored frame keeps the row copies inside its scanlines. The present is
    // counted even when nothing is left to copy.
    const Rect r = region.intersect(Rect{0, 0, m_shown.width(), m_shown.height()});
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = frame.scanline(y);
        if (from != nullptr) {
            std::copy(from + r.left, from + r.right, m_shown.scanline(y) + r.left);
        }
    }
    ++m_presents;
}

namespace {

// Character 0 means the key typed nothing, so it gives an empty string and not one holding a NUL.
std::u32string text_of(uint32_t character) {
    return character != 0 ? std::u32string(1, static_cast<char32_t>(character)) : std::u32string();
}

}  // namespace

void MemoryScreenBackend::pen_down(Point p) {
    deliver_raw_input(RawPen{PenAction::Down, p, PenButton::Primary});
}
void MemoryScreenBackend::pen_move(Point p) {
    deliver_raw_input(RawPen{PenAction::Move, p, PenButton::Primary});
}
void MemoryScreenBackend::pen_up(Point p) {
    deliver_raw_input(RawPen{PenAction::Up, p, PenButton::Primary});
}

void MemoryScreenBackend::secondary_tap(Point p) {
    deliver_raw_input(RawPen{PenAction::Down, p, PenButton::Secondary});
    deliver_raw_input(RawPen{PenAction::Up, p, PenButton::Secondary});
}

void MemoryScreenBackend::wheel(Point p, int notches) {
    deliver_raw_input(RawWheel{p, notches});
}

void MemoryScreenBackend::request_close() {
    deliver_raw_input(RawCloseRequest{});
}

void MemoryScreenBackend::tap(Point p) {
    pen_down(p);
    pen_up(p);
}

void MemoryScreenBackend::key_down(uint32_t virtual_key, uint32_t character) {
    deliver_raw_input(RawKey{KeyAction::Down, virtual_key, text_of(character)});
}

void MemoryScreenBackend::key_up(uint32_t virtual_key) {
    deliver_raw_input(RawKey{KeyAction::Up, virtual_key, {}});
}

void MemoryScreenBackend::type_character(uint32_t character) {
    // Virtual key 0 takes the path for a key the device lacks: the text goes in as characters, and
    // no release has to follow.
    deliver_raw_input(RawKey{KeyAction::Down, 0, text_of(character)});
}

void MemoryScreenBackend::key(uint32_t virtual_key, uint32_t character) {
    key_down(virtual_key, character);
    key_up(virtual_key);
}

}  // namespace device
