/*
 * Keeps the process-wide list of refresh targets, as plain pointers it does not own.
 */
#include "skinner/skin/skin_refresh.h"

#include <algorithm>

namespace skinner {

std::vector<SkinRefreshTarget*>& skin_refresh_targets() {
    static std::vector<SkinRefreshTarget*> targets;
    return targets;
}

void add_skin_refresh_target(SkinRefreshTarget* target) {
    skin_refresh_targets().push_back(target);
}

void remove_skin_refresh_target(SkinRefreshTarget* target) {
    auto& targets = skin_refresh_targets();
    // Drops every occurrence, so a target added twice goes with one call; an unknown one changes
    // nothing.
    targets.erase(std::remove(targets.begin(), targets.end(), target), targets.end());
}

}  // namespace skinner
