/*
 * Keeps a stack of byte records in a shared file, with its fill count in the first four bytes.
 * Each operation fetches the base address anew and checks the count before it touches the payload,
 * because the peer can change either between two calls. Nothing here locks the area, so the two
 * sides have to take turns.
 */
#include "app/today/today_area.h"

#include <cstring>

#include "app/today/today_constants.h"

namespace today {
namespace {

uint32_t count_in(const uint8_t* b) {
    // Bytes 04 01 00 00 give 260. Whatever exceeds the payload becomes 1025, so callers need only
    // one test for a broken count.
    const uint32_t count = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return count > kAreaPayload ? kAreaPayload + 1 : count;
}

void store_count(uint8_t* b, uint32_t count) {
    for (int i = 0; i < 4; ++i) {
        b[i] = static_cast<uint8_t>(count >> (8 * i));
    }
}

}  // namespace

bool TodayArea::open() {
    return m_file.open(kAreaName, kAreaSize);
}

bool TodayArea::reopen_if_unusable() {
    return usable() || open();
}

uint8_t* TodayArea::base() const {
    return m_file.usable() ? static_cast<uint8_t*>(m_file.data()) : nullptr;
}

uint32_t TodayArea::count() const {
    const uint8_t* b = base();
    return b != nullptr ? count_in(b) : kAreaPayload + 1;
}

bool TodayArea::clear() {
    uint8_t* b = base();
    if (b == nullptr) {
        return false;
    }
    store_count(b, 0);
    return true;
}

bool TodayArea::write(const void* bytes, std::size_t n) {
    uint8_t* b = base();
    if (b == nullptr) {
        return false;
    }
    const uint32_t used = count_in(b);
    // The count is tested first, since the subtraction would wrap with a broken one. With 1000
    // bytes used, 24 more fit and 25 are refused.
    if (used > kAreaPayload || n > kAreaPayload - used) {
        return false;
    }
    std::memcpy(b + 4 + used, bytes, n);
    store_count(b, used + static_cast<uint32_t>(n));
    return true;
}

bool TodayArea::peek(void* bytes, std::size_t n) const {
    const uint8_t* b = base();
    if (b == nullptr) {
        return false;
    }
    const uint32_t used = count_in(b);
    if (used > kAreaPayload || n > used) {
        return false;
    }
    // The top record ends where the used bytes end: with 12 used and n = 4, it starts at offset 4
    // + 8 = 12 of the block.
    std::memcpy(bytes, b + 4 + used - n, n);
    return true;
}

bool TodayArea::read(void* bytes, std::size_t n) {
    uint8_t* b = base();
    if (b == nullptr) {
        return false;
    }
    const uint32_t used = count_in(b);
    if (used > kAreaPayload || n > used) {
        return false;
    }
    std::memcpy(bytes, b + 4 + used - n, n);
    // Popping only lowers the count; the bytes stay until a later push overwrites them.
    store_count(b, used - static_cast<uint32_t>(n));
    return true;
}

}  // namespace today
