#pragma once
// Which handheld this run stands in for: a Pocket PC with its toolbar menu bar (the default), a Pocket PC
// whose menu bar is two soft keys, or a Smartphone (two soft keys, a Back key, no pen in its design).
//
// The answer is chosen once, at the first question, from TAMBERLIVOXEN_PLATFORM ("pocketpc", "softkeys"
// or "smartphone"; unset means Pocket PC) and stays for the whole run: the program's platform flags, the
// skins' form choice and the shell's strips all follow it. `choose_platform` fixes it before anybody
// asked (the program's start, tests); `ScopedPlatform` lets a test stand in for another platform for a
// while.
#include <optional>
#include <string_view>

namespace device {

enum class Platform { PocketPc, PocketPcSoftKeys, Smartphone };

Platform get_platform();
// The platform named by a TAMBERLIVOXEN_PLATFORM text; none for another text.
std::optional<Platform> parse_platform(std::string_view text);
// The environment's answer, and whether the variable held a text that names no platform.
Platform configured_platform(bool* unrecognised = nullptr);
// Only before the first question: false (and nothing changes) once the platform is fixed.
bool choose_platform(Platform platform);

// The margin the shell keeps at the top (title) and at the bottom (menu bar or soft keys) of a screen of
// that width: 26 pixels on a Pocket PC (52 on 480- or 640-wide screens); on a Smartphone 20, 27, 40 or 54
// on 176, 240, 352 or 480-wide screens and none on others.
int workarea_margin(int screen_width, Platform platform);

// For tests: the platform answers `platform` while this stands, fixed or not.
class ScopedPlatform {
  public:
    explicit ScopedPlatform(Platform platform);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  private:
    std::optional<Platform> m_previous;
};

}  // namespace device
