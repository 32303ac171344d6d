#pragma once
// The live forms that re-read their properties when the skin or the language changes.
//
// FIXME: stands in for the global list of live forms, which is built with the forms; until it is
// merged, forms (and tests) register here. Registration order is refresh order.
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
