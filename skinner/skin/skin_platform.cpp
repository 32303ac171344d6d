/*
 * Answers the platform question, with a forced answer taking precedence over the device layer's.
 */
#include "skinner/skin/skin_platform.h"

#include <utility>

#include "device/base/platform.h"

namespace skinner {

namespace {
std::optional<bool> g_forced;
}  // namespace

bool skin_is_smartphone() {
    // The argument of value_or is evaluated first, so the device layer is asked even while an
    // answer is forced.
    return g_forced.value_or(device::get_platform() == device::Platform::Smartphone);
}
ScopedSmartphoneSkin::ScopedSmartphoneSkin(bool smartphone)
    : m_previous(std::exchange(g_forced, smartphone)) {}

ScopedSmartphoneSkin::~ScopedSmartphoneSkin() {
    g_forced = m_previous;
}

}  // namespace skinner
