/*
 * Keeps the platform answer in one process-wide flag, false until a test sets it.
 */
#include "skinner/skin_platform.h"

namespace skinner {

namespace {
bool g_smartphone = false;
}  // namespace

bool skin_is_smartphone() {
    return g_smartphone;
}
void set_skin_smartphone_for_tests(bool smartphone) {
    g_smartphone = smartphone;
}

}  // namespace skinner
