// The play order of the five play modes: stepping, the ends, and the shuffled blocks.
#include "document/play_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "document/settings/name_tables.h"

namespace {

class PlayOrderTest : public ::testing::Test {
  protected:
    // The random start is static and outlives a test, so it is fixed for each one and released in
    // TearDown. Otherwise a later test would inherit it.
    void SetUp() override { PlayOrder::fix_random_start(777u); }
    void TearDown() override { PlayOrder::fix_random_start(std::nullopt); }

    // True when every block of n entries holds each item once.
    static bool blocks_are_permutations(const PlayOrder& order, int n) {
        // Here n must not be zero, as it divides the length.
        for (int k = 0; k < order.order_length / n; ++k) {
            std::vector<int32_t> block(order.order.begin() + k * n, order.order.begin() + (k + 1) * n);
            std::sort(block.begin(), block.end());
            for (int i = 0; i < n; ++i) {
                // A sorted block that holds each item once reads 0, 1, 2 and so on, so the first
                // entry that differs from its index reveals a duplicate or a gap.
                if (block[static_cast<size_t>(i)] != i) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(PlayOrderTest, OnceStopsAtTheEndsAndRepeatWraps) {
    PlayOrder once;
    once.build(3, 1, PlaylistOnce);
    EXPECT_EQ(once.order, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(once.current, 1);
    EXPECT_TRUE(once.has_next());
    EXPECT_EQ(once.step(1), 2);
    EXPECT_FALSE(once.has_next());
    // A step past the last item stays on it, so callers learn of the end from has_next, not from
    // the returned item.
    EXPECT_EQ(once.step(1), 2);
    EXPECT_EQ(once.step(-5), 0);
    EXPECT_EQ(once.step(-1), 0);  // the previous of the first is the first

    PlayOrder repeat;
    repeat.build(3, 2, PlaylistRepeat);
    // The order stands on its last item, yet repeat mode still has a next one because it wraps.
    EXPECT_TRUE(repeat.has_next());
    EXPECT_EQ(repeat.step(1), 0);  // after the last, the first
    EXPECT_EQ(repeat.step(1), 1);
    EXPECT_EQ(repeat.step(-10), 0);  // never wraps downwards
    EXPECT_EQ(repeat.current, 0);
}

TEST_F(PlayOrderTest, ShuffleMakesFiveBlocksStartingAtTheChosenItem) {
    // Several starts are tried so that the result does not hang on one lucky shuffle.
    for (uint32_t start : {1u, 99u, 4242u}) {
        PlayOrder::fix_random_start(start);
        PlayOrder order;
        order.build(4, 2, PlaylistShuffle);
        EXPECT_EQ(order.order_length, 20);
        EXPECT_EQ(order.order.size(), 20u);
        EXPECT_EQ(order.order[0], 2);
        EXPECT_EQ(order.current, 0);
        EXPECT_TRUE(order.shuffle);
        EXPECT_TRUE(order.repeat);
        EXPECT_TRUE(blocks_are_permutations(order, 4));
        EXPECT_TRUE(order.has_next());
    }
    // The same start gives the same order; the generator is the C library's.
    PlayOrder::fix_random_start(5u);
    PlayOrder a;
    // An index of -1 means that no item is chosen, so nothing is forced to the front.
    a.build(30, -1, PlaylistShuffle);
    PlayOrder::fix_random_start(5u);
    PlayOrder b;
    b.build(30, -1, PlaylistShuffle);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(blocks_are_permutations(a, 30));
    // The blocks are shuffled separately. One shuffle copied five times would pass the permutation
    // check but fail here.
    EXPECT_NE(std::vector<int32_t>(a.order.begin(), a.order.begin() + 30),
              std::vector<int32_t>(a.order.begin() + 30, a.order.begin() + 60));
}

TEST_F(PlayOrderTest, ChangingTheModeKeepsThePlayingItemFirst) {
    PlayOrder order;
    order.build(6, 0, PlaylistOnce);
    // Three steps from position 0 lead to item 3, which both rebuilds have to keep as the current
    // one.
    order.step(3);
    order.rebuild(PlaylistShuffle);
    EXPECT_EQ(order.order[0], 3);
    EXPECT_EQ(order.current, 0);
    EXPECT_EQ(order.order_length, 30);
    order.rebuild(PlaylistOnce);
    // In plain order the item's position equals its index, so current goes from 0 back to 3.
    EXPECT_EQ(order.current, 3);
    EXPECT_EQ(order.order_length, 6);
}

TEST_F(PlayOrderTest, AnEmptyListClearsTheOrder) {
    PlayOrder order;
    order.build(3, 1, PlaylistShuffle);
    order.build(0, 0, PlaylistShuffle);
    // Comparing with a fresh object shows that the shuffled entries and the mode flags of the
    // earlier build are gone too.
    EXPECT_EQ(order, PlayOrder());
    // With no items the returned 0 is not a valid index, so has_next or the length must be asked
    // first.
    EXPECT_EQ(order.step(1), 0);
    EXPECT_FALSE(order.has_next());
    order.rebuild(PlaylistOnce);
    EXPECT_EQ(order, PlayOrder());
}

}  // namespace
