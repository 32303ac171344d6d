#pragma once
// Which platform the skin lookups test Devices texts against ("P" Pocket PC, "S" Smartphone).
//
// Follows the platform the device layer chose for the run (device/base/platform.h), as the forms' flag
// (skinner/forms/platform.h) does.
// Tests may force either answer to check variant choice, for as long as a ScopedSmartphoneSkin stands.
#include <optional>

namespace skinner {

bool skin_is_smartphone();
class ScopedSmartphoneSkin {
  public:
    explicit ScopedSmartphoneSkin(bool smartphone);
    ~ScopedSmartphoneSkin();
    ScopedSmartphoneSkin(const ScopedSmartphoneSkin&) = delete;
    ScopedSmartphoneSkin& operator=(const ScopedSmartphoneSkin&) = delete;

  private:
    std::optional<bool> m_previous;
};

}  // namespace skinner
