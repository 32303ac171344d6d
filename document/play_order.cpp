/*
 * Expands a play list of n items into a table of list indices and walks a cursor over it. A build
 * fills the table and places the cursor, a step moves the cursor and looks up the index there, and
 * a rebuild reads the item under the cursor before building again. In the repeating modes the
 * cursor runs on past the table, so lookups take it modulo the table length.
 */
#include "document/play_order.h"

#include <utility>

#include "device/base/clock.h"
#include "document/settings/name_tables.h"

namespace {

constexpr int kShuffleBlocks = 5;

// One value shared by all orders in the process; it is read anew at each shuffle, so a change
// affects later shuffles only.
std::optional<uint32_t>& fixed_start() {
    static std::optional<uint32_t> start;
    return start;
}

// The C library's rand: a linear congruential generator giving 15 bits per call.
class CRandom {
  public:
    explicit CRandom(uint32_t start) : m_state(start) {}
    uint32_t next() {
        m_state = m_state * 214013u + 2531011u;
        return (m_state >> 16) & 0x7FFFu;
    }
    // At least enough bits for a value below `bound`: further 15-bit values are shifted in while the
    // bound exceeds what one call can reach.
    uint64_t below(uint64_t bound) {
        uint64_t r = next();
        // A bound up to 32768 takes one draw. For 40000 a second draw is shifted in, giving 30
        // bits before the modulo.
        for (uint64_t reach = 0x8000; bound > reach; reach <<= 15) {
            r = (r << 15) | next();
        }
        return r % bound;
    }

  private:
    uint32_t m_state;
};

}  // namespace

void PlayOrder::fix_random_start(std::optional<uint32_t> start) {
    fixed_start() = start;
}

void PlayOrder::build(int n, int start_item, int mode) {
    shuffle = mode == PlaylistShuffle;
    repeat = mode == PlaylistRepeat || mode == PlaylistShuffle;
    // Multiplied in 64 bits so that five times a large n cannot overflow before the range check. A
    // count of zero or less resets the whole order.
    const int64_t length = shuffle ? int64_t(kShuffleBlocks) * n : n;
    if (length <= 0 || length > INT32_MAX) {
        *this = PlayOrder();
        return;
    }
    order_length = static_cast<int32_t>(length);
    list_length = n;
    order.resize(static_cast<size_t>(order_length));
    for (int32_t i = 0; i < order_length; ++i) {
        order[static_cast<size_t>(i)] = i % n;
    }
    if (shuffle) {
        shuffle_blocks(n, start_item);
        current = 0;
    } else {
        current = start_item > 0 ? start_item : 0;
    }
}

void PlayOrder::shuffle_blocks(int32_t n, int start_item) {
    CRandom random(fixed_start().value_or(device::Clock::tick_count()));
    for (int k = 0; k < kShuffleBlocks; ++k) {
        int32_t* block = order.data() + static_cast<size_t>(k) * static_cast<size_t>(n);
        for (int32_t i = 1; i < n; ++i) {
            // Position i swaps with one of 0 to i, itself included, so the block stays a
            // permutation of 0 to n-1.
            std::swap(block[i], block[random.below(static_cast<uint64_t>(i) + 1)]);
        }
    }
    if (start_item < 0) {
        return;
    }
    // Rotating every value keeps each block a permutation and puts the asked item first.
    int64_t d = int64_t(start_item) - order[0];
    // Brings a negative shift into the positive range, since % keeps the sign. With n = 5, first
    // entry 4 and item 1 asked for, d goes from -3 to 2, and 4 becomes (4 + 2) % 5 = 1.
    if (d < 0) {
        d = n - (-d % n);
    }
    for (int32_t& entry : order) {
        entry = static_cast<int32_t>((entry + d) % n);
    }
}

void PlayOrder::rebuild(int mode) {
    if (order_length < 1) {
        return;
    }
    // Must be read before build overwrites the table. A negative cursor asks for no particular
    // item.
    const int start = current < 0 ? -1 : order[static_cast<size_t>(current % order_length)];
    build(list_length, start, mode);
}

int PlayOrder::step(int delta) {
    if (order_length < 1) {
        return 0;
    }
    int64_t next = int64_t(current) + delta;
    if (repeat) {
        // The cursor itself is not wrapped: with 3 entries, a step from 2 gives 3, which looks up
        // entry 0. Stepping back from the first entry stays there instead of going round to the
        // last.
        next = next < 0 ? 0 : (next > INT32_MAX ? INT32_MAX : next);
    } else {
        next = next < 0 ? 0 : (next > order_length - 1 ? order_length - 1 : next);
    }
    current = static_cast<int32_t>(next);
    return order[static_cast<size_t>(current % order_length)];
}

bool PlayOrder::has_next() const {
    return order_length > 0 && (repeat || current < order_length - 1);
}
