#include "device/screen/screen.h"

#include <algorithm>

#include "device/window/paint.h"
#include "device/window/window.h"

namespace device {

Screen::Screen(std::unique_ptr<ScreenBackend> backend) : m_backend(std::move(backend)) {
    m_frame.resize(m_backend->size());
    set_screen_size(m_backend->size());
    set_damage_listener([this](const Rect& r) { damage(r); });
}

Screen::~Screen() {
    set_damage_listener({});
}

void Screen::damage(const Rect& region) {
    m_damage = m_damage.unite(region);
}

void Screen::compose() {
    const Rect all{0, 0, m_frame.width(), m_frame.height()};
    m_frame.fill(all, 0);
    std::vector<WindowId> windows = get_top_level_windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!is_window_visible(*it)) {
            continue;
        }
        const auto surface = get_window_surface(*it);
        const Rect r = get_window_rect(*it);
        const Rect shown = r.intersect(all);
        if (!surface) {
            continue;
        }
        for (int y = shown.top; y < shown.bottom; ++y) {
            const uint32_t* from = surface->scanline(y - r.top);
            if (from == nullptr) {
                continue;
            }
            uint32_t* to = m_frame.scanline(y);
            const int begin = shown.left - r.left;
            const int end = std::min(shown.right - r.left, surface->width());
            if (end > begin) {
                std::copy(from + begin, from + end, to + shown.left);
            }
        }
    }
    m_damage = {};
    m_backend->present(m_frame, all);
}

}  // namespace device
