#pragma once
// The live forms that re-read their properties when the skin or the language changes.
//
// Every live skinner::Form registers here while it lives (tests may register targets of their own).
// Registration order is refresh order: the forms' creation order.
#include <vector>

namespace skinner {

class Properties;

class SkinRefreshTarget {
  public:
    virtual ~SkinRefreshTarget() = default;
    virtual const Properties* skin_properties() const = 0;
    virtual void refresh_skin() = 0;
};

void add_skin_refresh_target(SkinRefreshTarget* target);
void remove_skin_refresh_target(SkinRefreshTarget* target);
// The list as it stands; refresh re-reads its length at every step, so targets may come and go.
std::vector<SkinRefreshTarget*>& skin_refresh_targets();

}  // namespace skinner
