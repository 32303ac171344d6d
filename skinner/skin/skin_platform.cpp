#include "skinner/skin/skin_platform.h"

#include <optional>

#include "skinner/forms/platform.h"

namespace skinner {

namespace {
std::optional<bool> g_forced;
}  // namespace

bool skin_is_smartphone() {
    return g_forced.value_or(is_smartphone());
}
void set_skin_smartphone_for_tests(bool smartphone) {
    g_forced = smartphone;
}

}  // namespace skinner
