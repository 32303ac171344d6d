#include "app/today/today_area.h"

#include <cstring>

#include "app/today/today_constants.h"

namespace today {

bool TodayArea::open() {
    return m_file.open(kAreaName, kAreaSize);
}

uint32_t TodayArea::count() const {
    if (!is_open()) {
        return kAreaPayload + 1;
    }
    const uint8_t* b = base();
    const uint32_t count = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return count > kAreaPayload ? kAreaPayload + 1 : count;
}

void TodayArea::store_count(uint32_t count) {
    uint8_t* b = base();
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(count >> (8 * i));
    }
}

bool TodayArea::clear() {
    if (!is_open()) {
        return false;
    }
    store_count(0);
    return true;
}

bool TodayArea::write(const void* bytes, std::size_t n) {
    const uint32_t used = count();
    if (used > kAreaPayload || n > kAreaPayload - used) {
        return false;
    }
    std::memcpy(base() + 4 + used, bytes, n);
    store_count(used + static_cast<uint32_t>(n));
    return true;
}

bool TodayArea::peek(void* bytes, std::size_t n) const {
    const uint32_t used = count();
    if (used > kAreaPayload || n > used) {
        return false;
    }
    std::memcpy(bytes, base() + 4 + used - n, n);
    return true;
}

bool TodayArea::read(void* bytes, std::size_t n) {
    if (!peek(bytes, n)) {
        return false;
    }
    store_count(count() - static_cast<uint32_t>(n));
    return true;
}

}  // namespace today
