#pragma once
// The order in which the play list's items are played, for the five play modes: the list once (modes 0
// to 3) or, shuffled (mode 4), five blocks each holding every item once, the first entry being the
// item asked for. Stepping past the end wraps for the repeating modes (3 and 4) and stops at the ends
// for the others.
//
// The shuffle draws from the C library's generator (the 15-bit rand of the handheld, reproduced here
// so that a fixed start gives the same order on every machine), started from the tick count unless a
// test fixed the start. UI thread only.
#include <cstdint>
#include <optional>
#include <vector>

class PlayOrder {
  public:
    void build(int list_length, int start_item, int mode);
    // The same list in another mode, keeping the item at the current entry first.
    void rebuild(int mode);
    // Moves by `delta` entries and returns the playlist index there; 0 for an empty order.
    int step(int delta);
    bool has_next() const;

    // Tests: every following shuffle starts the generator at `start` (nullopt: the tick count again).
    static void fix_random_start(std::optional<uint32_t> start);

    bool operator==(const PlayOrder&) const = default;

    std::vector<int32_t> order;
    int32_t current = 0;
    int32_t list_length = 0;
    int32_t order_length = 0;
    bool shuffle = false;
    bool repeat = false;

  private:
    void shuffle_blocks(int32_t n, int start_item);
};
