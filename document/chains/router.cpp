/*
 * Steps a router through its play list; entry -1 gives the first playable entry.
 */
#include "document/chains/router.h"

int next_play_entry(const BookmarkList& list, int entry) {
    const int count = list.play_count();
    for (int next = std::max(entry + 1, 0); next < count; ++next) {
        if (list.play_mark(next).play_index != -1) {
            return next;
        }
    }
    return count;
}
