/*
 * Keeps one choice for the process and answers every platform question from it. A forced platform
 * comes first, then the fixed one; with neither, the environment is read once and its answer
 * becomes fixed. Forcing a platform does not fix anything, so the ordinary choice is still open or
 * unchanged afterwards.
 */
#include "device/base/platform.h"

#include <cstdlib>
#include <utility>

namespace device {
namespace {

struct Choice {
    Platform platform = Platform::PocketPc;
    bool fixed = false;
    std::optional<Platform> forced;
};

Choice& choice() {
    static Choice c;
    return c;
}

}  // namespace

std::optional<Platform> parse_platform(std::string_view text) {
    if (text == "pocketpc") {
        return Platform::PocketPc;
    }
    if (text == "softkeys") {
        return Platform::PocketPcSoftKeys;
    }
    if (text == "smartphone") {
        return Platform::Smartphone;
    }
    return std::nullopt;
}

Platform configured_platform(bool* unrecognised) {
    const char* text = std::getenv("TAMBERLIVOXEN_PLATFORM");
    // An unset and an empty variable both count as a valid wish for Pocket PC. An unknown text
    // also ends as Pocket PC, but is reported through the flag.
    const std::optional<Platform> named =
        text == nullptr || *text == '\0' ? std::optional<Platform>(Platform::PocketPc) : parse_platform(text);
    if (unrecognised != nullptr) {
        *unrecognised = !named.has_value();
    }
    return named.value_or(Platform::PocketPc);
}

Platform get_platform() {
    Choice& c = choice();
    if (c.forced) {
        return *c.forced;
    }
    if (!c.fixed) {
        c.platform = configured_platform();
        c.fixed = true;
    }
    return c.platform;
}

bool choose_platform(Platform platform) {
    Choice& c = choice();
    if (c.fixed) {
        return false;
    }
    c.platform = platform;
    c.fixed = true;
    return true;
}

int workarea_margin(int screen_width, Platform platform) {
    if (platform != Platform::Smartphone) {
        // Doubled on the two wide screens: a width of 240 gives 26, a width of 480 gives 52.
        return screen_width == 480 || screen_width == 640 ? 52 : 26;
    }
    switch (screen_width) {
        case 176:
            return 20;
        case 240:
            return 27;
        case 352:
            return 40;
        case 480:
            return 54;
        default:
            return 0;
    }
}

// Remembers the forced value found, which may be another scope's, so nested scopes unwind to it
// one by one.
ScopedPlatform::ScopedPlatform(Platform platform) : m_previous(std::exchange(choice().forced, platform)) {}

ScopedPlatform::~ScopedPlatform() {
    choice().forced = m_previous;
}

}  // namespace device
