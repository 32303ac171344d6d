/*
 * Keeps one process-wide cursor shape in an atomic, so setting and reading it take no lock.
 */
#include "device/gdi/cursor.h"

#include <atomic>

namespace device {
namespace {
std::atomic<CursorShape> g_cursor{CursorShape::Arrow};
}

CursorShape set_cursor(CursorShape shape) {
    return g_cursor.exchange(shape);
}
CursorShape current_cursor() {
    return g_cursor.load();
}

}  // namespace device
