#include "device/screen/screen.h"

#include <algorithm>

#include "device/gdi/gdi.h"
#include "device/window/display_power.h"
#include "device/window/paint.h"
#include "device/window/window.h"

namespace device {
namespace {

// A VGA screen (480 or 640 wide, the shell's tall strips) is the handheld's 192-dpi screen, which
// picks the 32-pixel menu-bar images; a QVGA one is 96 dpi. Fonts do not follow it: they are sized by
// the skin's scale.
int pixels_per_inch(Size screen) {
    return screen.width == 480 || screen.width == 640 ? 192 : 96;
}

}  // namespace

Screen::Screen(std::unique_ptr<ScreenBackend> backend) : m_backend(std::move(backend)) {
    m_frame.resize(m_backend->size());
    set_screen_size(m_backend->size());
    set_screen_profile(m_backend->size(), pixels_per_inch(m_backend->size()));
    set_damage_listener([this](const Rect& r) { damage(r); });
    m_damage = Rect{0, 0, m_frame.width(), m_frame.height()};  // the first frame shows everything
}

Screen::~Screen() {
    set_damage_listener({});
}

void Screen::damage(const Rect& region) {
    m_damage = m_damage.unite(region);
}

void Screen::compose() {
    const Rect box = m_damage.intersect(Rect{0, 0, m_frame.width(), m_frame.height()});
    m_damage = {};
    if (box.is_empty()) {
        return;
    }
    m_frame.fill(box, 0);
    if (!is_display_power_on()) {
        m_backend->present(m_frame, box);  // a dark display shows nothing of the windows
        return;
    }
    std::vector<WindowId> windows = get_top_level_windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto surface = is_window_visible(*it) ? get_window_surface(*it) : nullptr;
        if (!surface) {
            continue;
        }
        const Rect r = get_window_rect(*it);
        const Rect shown = r.intersect(box);
        for (int y = shown.top; y < shown.bottom; ++y) {
            const uint32_t* from = surface->scanline(y - r.top);
            if (from == nullptr) {
                continue;
            }
            const int begin = shown.left - r.left;
            const int end = std::min(shown.right - r.left, surface->width());
            if (end > begin) {
                std::copy(from + begin, from + end, m_frame.scanline(y) + shown.left);
            }
        }
    }
    m_backend->present(m_frame, box);
}

}  // namespace device
